#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

namespace tarvo {

// Per-number amounts: number text ("0" … "36", "00") to decimal rupees, ascending by number.
// It is the roulette ticket's "bets" and the content of every live bet delta.
class NumberAmounts {
public:
    using Entry = std::pair<QString, double>;

    void append(const QString &number, double amount) { entries_.append({number, amount}); }
    double value(const QString &number) const; // 0 when absent
    bool contains(const QString &number) const;
    double total() const;
    bool isEmpty() const { return entries_.isEmpty(); }
    int size() const { return int(entries_.size()); }
    const QList<Entry> &entries() const { return entries_; }
    QJsonObject toJson() const;

    bool operator==(const NumberAmounts &) const = default;

private:
    QList<Entry> entries_;
};

} // namespace tarvo
