/*
 * Builds registry entries on demand and destroys them in reverse; a process-wide pointer names the
 * current registry and is cleared when that registry is destroyed.
 */
#include "core/registry.h"

namespace tarvo {

namespace {
Registry *g_current = nullptr;
}

Registry::~Registry()
{
    // Reversing the creation order destroys each instance before any instance it looked up while
    // it was being created. Entries that were never created are skipped.
    for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it)
        entries_[*it].instance.reset();
    if (g_current == this)
        g_current = nullptr;
}

const std::shared_ptr<void> &Registry::instance(std::type_index type, const char *name)
{
    auto it = byType_.find(type);
    if (it == byType_.end())
        throw Error(QStringLiteral("Registry: no entry for %1").arg(QLatin1String(name)));
    const size_t index = it->second;
    // creating_.back() is the entry whose creation function runs innermost. Looking up that entry
    // or any later one throws, so cycles cannot form. Example: while entry 3 is being built, a
    // lookup of 2 works and a lookup of 3 or 5 throws.
    if (!creating_.empty() && index >= creating_.back())
        throw Error(QStringLiteral("Registry: %1 looked up while creating %2, which stands before it")
                        .arg(QLatin1String(name), QLatin1String(entries_[creating_.back()].name)));
    Entry &entry = entries_[index];
    if (!entry.instance) {
        creating_.push_back(index);
        // If creation throws, the entry stays empty and the next lookup tries again. The entry is
        // recorded in creationOrder_ only on success.
        try {
            auto instance = entry.create(*this);
            creating_.pop_back();
            entry.instance = std::move(instance);
        } catch (...) {
            creating_.pop_back();
            throw;
        }
        creationOrder_.push_back(index);
    }
    return entry.instance;
}

Registry &Registry::current()
{
    if (!g_current)
        throw Error(QStringLiteral("Registry: no registry is current"));
    return *g_current;
}

bool Registry::hasCurrent() { return g_current != nullptr; }

void Registry::setCurrent(Registry *registry) { g_current = registry; }

} // namespace tarvo
