/*
 * Keeps name-to-controller pairs in one vector that owns every controller, so lookups scan
 * linearly and names stay in the order they were first put. `put` keeps names unique by
 * overwriting a matching entry's controller. `putAll` merges through `put` and empties the source.
 * Pointers from `find` stay valid only until that name is put again.
 */
#pragma once

#include "services/animation/timelinecontroller.h"

#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace tarvo::anim {

// Timeline name → controller, in insertion order. Putting a name again replaces its
// controller in place.
class ControllerMap {
public:
    void put(const QString &name, std::unique_ptr<TimelineController> controller)
    {
        for (auto &[key, value] : entries_)
            if (key == name) {
                // Assigning destroys the old controller, so any pointer `find` returned for this
                // name dangles from here on.
                value = std::move(controller);
                return;
            }
        entries_.emplace_back(name, std::move(controller));
    }
    // Moves every entry of `other` in, in its order.
    void putAll(ControllerMap &&other)
    {
        for (auto &[key, value] : other.entries_)
            put(key, std::move(value));
        // The loop left null controllers behind; clearing them keeps `other` from listing names
        // with nothing attached.
        other.entries_.clear();
    }
    TimelineController *find(const QString &name) const
    {
        for (const auto &[key, value] : entries_)
            if (key == name)
                return value.get();
        return nullptr;
    }
    bool contains(const QString &name) const { return find(name) != nullptr; }
    QStringList names() const
    {
        QStringList out;
        for (const auto &entry : entries_)
            out << entry.first;
        return out;
    }
    bool isEmpty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<std::pair<QString, std::unique_ptr<TimelineController>>> entries_;
};

} // namespace tarvo::anim
