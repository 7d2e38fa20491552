/*
 * Keeps wheel stakes as a list of number/amount pairs searched linearly. set() is the one place
 * that adds or changes an entry, so it keeps each number at most once and never stores an amount
 * of 0 or less.
 */
#include "round/wheelbets.h"

namespace tarvo {

WheelBets::WheelBets(std::initializer_list<Entry> entries)
{
    for (const auto &[number, amount] : entries)
        set(number, amount);
}

int WheelBets::value(const QString &number) const
{
    for (const auto &e : entries_)
        if (e.first == number)
            return e.second;
    return 0;
}

bool WheelBets::contains(const QString &number) const
{
    for (const auto &e : entries_)
        if (e.first == number)
            return true;
    return false;
}

void WheelBets::set(const QString &number, int amount)
{
    // Removing here means a stored 0 and a missing number look the same to value(); for example
    // set("7", 0) drops "7".
    if (amount <= 0) {
        remove(number);
        return;
    }
    for (auto &e : entries_) {
        if (e.first == number) {
            e.second = amount;
            return;
        }
    }
    // Appended, not sorted: the first stake on a number fixes its place in entries().
    entries_.append({number, amount});
}

void WheelBets::remove(const QString &number)
{
    entries_.removeIf([&](const Entry &e) { return e.first == number; });
}

int WheelBets::total() const
{
    int sum = 0;
    for (const auto &e : entries_)
        sum += e.second;
    return sum;
}

QJsonObject WheelBets::toJson() const
{
    QJsonObject json;
    for (const auto &[number, amount] : entries_)
        json.insert(number, amount);
    return json;
}

bool isWheelNumber(const QString &number)
{
    // Exactly one character from '0' to '9'; "10" and "" both fail.
    return number.size() == 1 && number.at(0) >= u'0' && number.at(0) <= u'9';
}

} // namespace tarvo
