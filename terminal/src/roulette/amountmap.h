#pragma once

#include "roulette/betmap.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <map>
#include <vector>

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

inline constexpr qint64 kUnitsPerRupee = 10000000; // ten-millionths

// The integer sharing of the ticket: units per number, indexed by number (0 … highest), each bet
// split evenly over its numbers with the remainder to the first.
template <class G>
std::vector<qint64> numberUnits(const BetMap &source);

// How the stakes of `source` are shared over the numbers they cover (the game's rule).
template <class G>
NumberAmounts numberAmounts(const BetMap &source);

// How one bet of `amount` on `key` is shared: amount ÷ count on each covered number.
template <class G>
std::map<int, double> keyShares(int key, int amount);

} // namespace tarvo
