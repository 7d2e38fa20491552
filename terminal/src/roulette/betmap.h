#pragma once

#include <optional>
#include <utility>
#include <vector>

namespace tarvo {

// Bet key to whole rupees, in the order the spots were first staked. Equal by content, whatever
// the order. No entry is ever stored with 0.
class BetMap {
public:
    using Entry = std::pair<int, int>;

    BetMap() = default;
    BetMap(std::initializer_list<Entry> entries);

    int value(int key) const; // 0 when absent
    bool contains(int key) const;
    void add(int key, int amount);
    std::optional<int> take(int key);
    int total() const;
    bool isEmpty() const { return entries_.empty(); }
    int size() const { return int(entries_.size()); }

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    bool operator==(const BetMap &other) const;

private:
    std::vector<Entry> entries_;
};

} // namespace tarvo
