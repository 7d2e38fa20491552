#pragma once

#include "core/error.h"

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace tarvo {

// Type-keyed, lazy registry: one instance per class for the registry's life. Entries are
// registered in a fixed order; a creation function may look up only entries registered before
// its own. Instances are created on first lookup and destroyed in reverse creation order.
class Registry {
public:
    Registry() = default;
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;
    ~Registry();

    template <class T>
    void add(std::function<std::unique_ptr<T>(Registry &)> create)
    {
        const std::type_index type(typeid(T));
        if (byType_.count(type))
            throw Error(QStringLiteral("Registry: %1 registered twice").arg(QLatin1String(typeid(T).name())));
        byType_.emplace(type, entries_.size());
        entries_.push_back({typeid(T).name(), [create = std::move(create)](Registry &r) -> std::shared_ptr<void> {
                                return std::shared_ptr<T>(create(r));
                            }, nullptr});
    }

    template <class T>
    void add()
    {
        add<T>([](Registry &) { return std::make_unique<T>(); });
    }

    template <class T>
    T &get()
    {
        return *static_cast<T *>(instance(std::type_index(typeid(T)), typeid(T).name()).get());
    }

    // A handle that expires with the registry, for tasks that may outlive it.
    template <class T>
    std::weak_ptr<T> weak()
    {
        return std::static_pointer_cast<T>(instance(std::type_index(typeid(T)), typeid(T).name()));
    }

    template <class T>
    bool isCreated() const
    {
        auto it = byType_.find(std::type_index(typeid(T)));
        return it != byType_.end() && entries_[it->second].instance != nullptr;
    }

    // The place of T in the registration order; -1 when T is not registered.
    template <class T>
    int position() const
    {
        auto it = byType_.find(std::type_index(typeid(T)));
        return it == byType_.end() ? -1 : int(it->second);
    }

    // Indices of the entries in the order they were created.
    const std::vector<size_t> &creationOrder() const { return creationOrder_; }
    size_t size() const { return entries_.size(); }

    // The registry of the running app root; screens look their containers up here.
    static Registry &current();
    static bool hasCurrent();
    static void setCurrent(Registry *registry);

private:
    struct Entry {
        const char *name;
        std::function<std::shared_ptr<void>(Registry &)> create;
        std::shared_ptr<void> instance;
    };

    const std::shared_ptr<void> &instance(std::type_index type, const char *name);

    std::vector<Entry> entries_;
    std::unordered_map<std::type_index, size_t> byType_;
    std::vector<size_t> creating_; // entries whose creation function is running
    std::vector<size_t> creationOrder_;
};

// Shorthand for screens: the container of class T in the current registry.
template <class T>
T &lookup()
{
    return Registry::current().get<T>();
}

} // namespace tarvo
