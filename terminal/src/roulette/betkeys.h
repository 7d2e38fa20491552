#pragma once

#include "core/games.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarvo {

// One integer key per bet spot, shared by both roulette games and their tables.
//   straight  the number (below 1000)
//   split     1000 + low*100 + high
//   trio      3000000 + s0*10000 + s1*100 + s2        (sorted)
//   quad      20000000 + s0*1000000 + s1*10000 + s2*100 + s3   (sorted)
//   group     4000000 + group id
enum class BetKind { Straight, Split, Trio, Quad, Group };

inline constexpr int kSplitBase = 1000;
inline constexpr int kTrioBase = 3000000;
inline constexpr int kGroupBase = 4000000;
inline constexpr int kQuadBase = 20000000;

// Group ids of the outside bets.
inline constexpr int kFirstDozen = 1, kSecondDozen = 2, kThirdDozen = 3;
inline constexpr int kLow = 11, kEven = 12, kRed = 13, kBlack = 14, kOdd = 15, kHigh = 16;
inline constexpr int kTopColumn = 101, kMiddleColumn = 102, kBottomColumn = 103;

int splitKey(int a, int b);
// Built from a sorted copy; none unless the list holds exactly 3 (4) numbers.
std::optional<int> trioKey(const QList<int> &numbers);
std::optional<int> quadKey(const QList<int> &numbers);
inline int groupKey(int groupId) { return kGroupBase + groupId; }

struct DecodedKey {
    BetKind kind = BetKind::Straight;
    QList<int> numbers; // straight, split, trio, quad: in key order
    int groupId = 0;    // group only
};
DecodedKey decodeKey(int key);

// The numbers a group covers, in table order; none for an unknown id.
template <class G>
QList<int> groupNumbers(int groupId);

// The numbers a key covers, in the order of the key table; none for an unknown group.
template <class G>
QList<int> coveredNumbers(int key);

// The label of a dozen or even-money group as the table lists it ("1ST 12" … "19-36"); empty otherwise.
QString groupLabel(int groupId);

// The number as the backend and the screen write it: 37 is "00".
QString numberText(int number);

} // namespace tarvo
