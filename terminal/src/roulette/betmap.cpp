/*
 * Keeps bet stakes as key and amount pairs in a vector, searched linearly, in the order keys were
 * first staked. add merges into an existing entry and removes it once the sum reaches 0, so
 * contains, size and isEmpty count only live stakes.
 */
#include "roulette/betmap.h"

#include <algorithm>

namespace tarvo {

BetMap::BetMap(std::initializer_list<Entry> entries)
{
    // Goes through add, so repeated keys merge and zero amounts are dropped.
    for (const auto &[key, amount] : entries)
        add(key, amount);
}

int BetMap::value(int key) const
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [key](const Entry &e) { return e.first == key; });
    return it == entries_.end() ? 0 : it->second;
}

bool BetMap::contains(int key) const
{
    return std::any_of(entries_.begin(), entries_.end(), [key](const Entry &e) { return e.first == key; });
}

void BetMap::add(int key, int amount)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [key](const Entry &e) { return e.first == key; });
    if (it == entries_.end()) {
        // Adding 0 to an absent key stores nothing.
        if (amount != 0)
            entries_.emplace_back(key, amount);
        return;
    }
    // A negative amount reduces the stake: 50 and then -50 removes the entry.
    it->second += amount;
    if (it->second == 0)
        entries_.erase(it);
}

std::optional<int> BetMap::take(int key)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [key](const Entry &e) { return e.first == key; });
    if (it == entries_.end())
        return std::nullopt;
    const int amount = it->second;
    entries_.erase(it);
    return amount;
}

int BetMap::total() const
{
    int sum = 0;
    for (const auto &e : entries_)
        sum += e.second;
    return sum;
}

bool BetMap::operator==(const BetMap &other) const
{
    // Keys are unique because add merges them, so equal sizes plus every entry matching in the
    // other map mean the same content in any order.
    if (entries_.size() != other.entries_.size())
        return false;
    return std::all_of(entries_.begin(), entries_.end(), [&other](const Entry &e) {
        return other.contains(e.first) && other.value(e.first) == e.second;
    });
}

} // namespace tarvo
