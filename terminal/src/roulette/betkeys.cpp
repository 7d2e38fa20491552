/*
 * Maps bet keys to the numbers they cover, and builds keys for splits, trios and quads. decodeKey
 * tells the kinds apart by value range, and coveredNumbers returns a decoded key's own numbers or
 * asks groupNumbers for a group. In games with zeroLineGroups, groupNumbers first looks in the
 * table of zero-line bets and then falls back to the dozens, the even-money row taken from the
 * table layout, and the columns. groupLabel and numberText give the display text.
 */
#include "roulette/betkeys.h"

#include "roulette/roulettetraits.h"
#include "roulette/tablelayout.h"

#include <algorithm>

namespace tarvo {

namespace {

QList<int> range(int from, int to, int step = 1)
{
    QList<int> out;
    // Inclusive of `to`: range(3, 36, 3) yields 3, 6, …, 36, twelve numbers.
    for (int n = from; n <= to; n += step)
        out.append(n);
    return out;
}

QList<int> rowBNumbers(int groupId)
{
    // The even-money ids kLow to kHigh are consecutive, so subtracting kLow gives the row index 0
    // to 5.
    const std::vector<int> numbers = tablelayout::numbersForRowBIndex(groupId - kLow);
    return QList<int>(numbers.begin(), numbers.end());
}

QList<int> baseGroupNumbers(int groupId)
{
    switch (groupId) {
    case kFirstDozen: return range(1, 12);
    case kSecondDozen: return range(13, 24);
    case kThirdDozen: return range(25, 36);
    case kLow:
    case kEven:
    case kRed:
    case kBlack:
    case kOdd:
    case kHigh: return rowBNumbers(groupId);
    case kTopColumn: return range(3, 36, 3);
    case kMiddleColumn: return range(2, 35, 3);
    case kBottomColumn: return range(1, 34, 3);
    default: return {};
    }
}

// The bets around 0 and 00.
QList<int> zeroLineGroupNumbers(int groupId)
{
    switch (groupId) {
    // Ids 2001 to 2008 take priority over the base groups only in games with zeroLineGroups.
    case 2001: return {0, kDoubleZero};
    case 2002: return {0, 3};
    case 2003: return {0, 2, 3};
    case 2004: return {0, 2};
    case 2005: return {kDoubleZero, 2};
    case 2006: return {kDoubleZero, 1, 2};
    case 2007: return {kDoubleZero, 1};
    case 2008: return {0, 2, kDoubleZero};
    default: return {};
    }
}

} // namespace

int splitKey(int a, int b)
{
    // The order of the two numbers does not matter: splitKey(5, 2) and splitKey(2, 5) both give
    // 1205.
    return kSplitBase + std::min(a, b) * 100 + std::max(a, b);
}

std::optional<int> trioKey(const QList<int> &numbers)
{
    if (numbers.size() != 3)
        return std::nullopt;
    QList<int> s = numbers;
    std::sort(s.begin(), s.end());
    // Example: {17, 3, 11} sorts to 3, 11, 17, giving 3000000 + 30000 + 1100 + 17 = 3031117.
    return kTrioBase + s[0] * 10000 + s[1] * 100 + s[2];
}

std::optional<int> quadKey(const QList<int> &numbers)
{
    if (numbers.size() != 4)
        return std::nullopt;
    QList<int> s = numbers;
    std::sort(s.begin(), s.end());
    return kQuadBase + s[0] * 1000000 + s[1] * 10000 + s[2] * 100 + s[3];
}

DecodedKey decodeKey(int key)
{
    // Quads are tested first because their base lies above the group base, and the later range
    // tests would read them as groups.
    if (key >= kQuadBase) {
        const int k = key - kQuadBase;
        // Example: 21020405 leaves 1020405, which splits into 1, 2, 4 and 5.
        return {BetKind::Quad, {k / 1000000, k / 10000 % 100, k / 100 % 100, k % 100}, 0};
    }
    if (key < kSplitBase)
        return {BetKind::Straight, {key}, 0};
    if (key < kTrioBase) {
        const int k = key - kSplitBase;
        return {BetKind::Split, {k / 100, k % 100}, 0};
    }
    if (key < kGroupBase) {
        const int k = key - kTrioBase;
        return {BetKind::Trio, {k / 10000, k / 100 % 100, k % 100}, 0};
    }
    // Every key from kGroupBase up to kQuadBase is a group, and its id is the offset.
    return {BetKind::Group, {}, key - kGroupBase};
}

template <class G>
QList<int> groupNumbers(int groupId)
{
    if constexpr (RouletteTraits<G>::zeroLineGroups) {
        // An id not in the zero-line table returns an empty list, and that falls through to the
        // base groups.
        if (auto zeroLine = zeroLineGroupNumbers(groupId); !zeroLine.isEmpty())
            return zeroLine;
    }
    return baseGroupNumbers(groupId);
}

template <class G>
QList<int> coveredNumbers(int key)
{
    DecodedKey d = decodeKey(key);
    if (d.kind == BetKind::Group)
        return groupNumbers<G>(d.groupId);
    return d.numbers;
}

QString groupLabel(int groupId)
{
    // The ids run 1 to 3 for the dozens and 11 to 16 for even money, so each block indexes its
    // label array from 0.
    if (groupId >= kFirstDozen && groupId <= kThirdDozen)
        return QString::fromLatin1(tablelayout::kDozenLabels[groupId - kFirstDozen]);
    if (groupId >= kLow && groupId <= kHigh)
        return QString::fromLatin1(tablelayout::kEvenMoneyLabels[groupId - kLow]);
    return {};
}

QString numberText(int number)
{
    return number == kDoubleZero ? QStringLiteral("00") : QString::number(number);
}

template QList<int> groupNumbers<Game3>(int);
template QList<int> groupNumbers<Game4>(int);
template QList<int> coveredNumbers<Game3>(int);
template QList<int> coveredNumbers<Game4>(int);

} // namespace tarvo
