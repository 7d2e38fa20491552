/*
 * Linear-scan lookups and sums over the ordered pairs held by NumberAmounts; none of these methods
 * changes the list.
 */
#include "round/numberamounts.h"

#include <QJsonValue>

namespace tarvo {

double NumberAmounts::value(const QString &number) const
{
    for (const auto &[n, amount] : entries_) {
        if (n == number)
            return amount;
    }
    return 0.0;
}

bool NumberAmounts::contains(const QString &number) const
{
    for (const auto &e : entries_) {
        if (e.first == number)
            return true;
    }
    return false;
}

double NumberAmounts::total() const
{
    double sum = 0.0;
    for (const auto &e : entries_)
        sum += e.second;
    return sum;
}

QJsonObject NumberAmounts::toJson() const
{
    QJsonObject out;
    // QJsonObject orders keys as text and keeps one value per key, so "10" comes before "2", and a
    // repeated number keeps its last amount here while value() returns the first.
    for (const auto &[n, amount] : entries_)
        out.insert(n, amount);
    return out;
}

} // namespace tarvo
