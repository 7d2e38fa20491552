/*
 * Shares each bet's stake over the numbers it covers. numberUnits works in exact integer units
 * (ten-millionths of a rupee): each number gets an even share and the first covered number gets
 * the remainder. numberAmounts uses that integer path or a plain double division, as the game's
 * integerShares trait chooses, and lists only nonzero numbers in number order under their
 * numberText labels. keyShares gives one bet's per-number share in doubles. Only Game3 and Game4
 * are instantiated.
 */
#include "roulette/amountmap.h"

#include "roulette/betkeys.h"
#include "roulette/roulettetraits.h"

#include <QJsonValue>

namespace tarvo {

namespace {

// Writes units as a decimal with exactly 7 places and reads it back, without a rounding step.
double fromUnits(qint64 units)
{
    // Example: 12345678901 units becomes "1234.5678901"; the remainder is zero-padded to 7 digits,
    // so 5 units becomes "0.0000005".
    const QString text = QStringLiteral("%1.%2")
                             .arg(units / kUnitsPerRupee)
                             .arg(units % kUnitsPerRupee, 7, 10, QLatin1Char('0'));
    return text.toDouble();
}

template <class G>
NumberAmounts sharedInUnits(const BetMap &source)
{
    const std::vector<qint64> acc = numberUnits<G>(source);
    NumberAmounts out;
    for (int n = 0; n < int(acc.size()); ++n) {
        if (acc[n] != 0)
            out.append(numberText(n), fromUnits(acc[n]));
    }
    return out;
}

template <class G>
NumberAmounts sharedAsDecimals(const BetMap &source)
{
    constexpr int highest = RouletteTraits<G>::highestNumber;
    // Zero-initialised, with one slot per number from 0 to highest.
    double acc[highest + 1] = {};
    for (const auto &[key, amount] : source) {
        const QList<int> numbers = coveredNumbers<G>(key);
        for (int n : numbers) {
            if (n >= 0 && n <= highest)
                acc[n] += double(amount) / double(numbers.size());
        }
    }
    NumberAmounts out;
    for (int n = 0; n <= highest; ++n) {
        // Rounded to 7 decimals through its text form, matching the unit precision of the integer
        // path; a share below 0.00000005 becomes 0 and is dropped.
        const double value = QString::number(acc[n], 'f', 7).toDouble();
        if (value != 0.0)
            out.append(numberText(n), value);
    }
    return out;
}

} // namespace

template <class G>
std::vector<qint64> numberUnits(const BetMap &source)
{
    constexpr int highest = RouletteTraits<G>::highestNumber;
    std::vector<qint64> acc(highest + 1, 0);
    for (const auto &[key, amount] : source) {
        const QList<int> numbers = coveredNumbers<G>(key);
        // A bet that covers nothing, such as an unknown group, adds to no number.
        if (numbers.isEmpty())
            continue;
        const qint64 total = qint64(amount) * kUnitsPerRupee;
        const qint64 count = numbers.size();
        // Example: 100 rupees on a trio is 1000000000 units, so each number gets 333333333 and the
        // first also gets the remainder 1, and the shares add back to the exact total.
        const qint64 share = total / count;
        qint64 remainder = total % count;
        if (remainder < 0)
            remainder += count;
        for (int i = 0; i < numbers.size(); ++i) {
            const int n = numbers[i];
            if (n < 0 || n > highest)
                continue;
            acc[n] += share + (i == 0 ? remainder : 0);
        }
    }
    return acc;
}

template <class G>
NumberAmounts numberAmounts(const BetMap &source)
{
    // if constexpr instantiates only the path the game uses.
    if constexpr (RouletteTraits<G>::integerShares)
        return sharedInUnits<G>(source);
    else
        return sharedAsDecimals<G>(source);
}

template <class G>
std::map<int, double> keyShares(int key, int amount)
{
    const QList<int> numbers = coveredNumbers<G>(key);
    std::map<int, double> shares;
    // A number listed twice receives two shares.
    for (int n : numbers)
        shares[n] += double(amount) / double(numbers.size());
    return shares;
}

template std::vector<qint64> numberUnits<Game3>(const BetMap &);
template std::vector<qint64> numberUnits<Game4>(const BetMap &);
template NumberAmounts numberAmounts<Game3>(const BetMap &);
template NumberAmounts numberAmounts<Game4>(const BetMap &);
template std::map<int, double> keyShares<Game3>(int, int);
template std::map<int, double> keyShares<Game4>(int, int);

} // namespace tarvo
