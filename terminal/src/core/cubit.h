#pragma once

#include <QObject>

#include <exception>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tarvo {

namespace detail {
struct ListenerList {
    struct Entry {
        quint64 id;
        std::function<void(const void *)> fn;
    };
    std::vector<Entry> entries;
    quint64 nextId = 1;
    int dispatching = 0;

    void remove(quint64 id);
    void compact();
};

// A listener that throws must not keep the state from the listeners after it.
void reportListenerFailure(const std::exception_ptr &failure);
} // namespace detail

// Ends a listener's subscription when destroyed (or when cancel() is called).
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::ListenerList> list, quint64 id);
    Subscription(Subscription &&other) noexcept;
    Subscription &operator=(Subscription &&other) noexcept;
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription();

    void cancel();
    bool active() const;
    // Hands the subscription to `owner`: it ends when the owner is destroyed.
    void bindTo(QObject *owner) &&;

private:
    std::weak_ptr<detail::ListenerList> list_;
    quint64 id_ = 0;
};

// A unit of observable state. Listeners are notified in subscription order; a listener may
// subscribe or unsubscribe others while being notified (new listeners wait for the next state).
// A listener that throws is logged and the rest are still notified.
// With CompareByContent, emitting a state equal to the current one notifies nobody.
template <class State, bool CompareByContent = false>
class Cubit {
public:
    using StateType = State;

    explicit Cubit(State initial) : state_(std::move(initial)) {}
    virtual ~Cubit() = default;
    Cubit(const Cubit &) = delete;
    Cubit &operator=(const Cubit &) = delete;

    const State &state() const { return state_; }

    [[nodiscard]] Subscription listen(std::function<void(const State &)> fn)
    {
        const quint64 id = listeners_->nextId++;
        listeners_->entries.push_back(
            {id, [fn = std::move(fn)](const void *s) { fn(*static_cast<const State *>(s)); }});
        return Subscription(listeners_, id);
    }

    // The listener lives as long as `owner`.
    void listen(QObject *owner, std::function<void(const State &)> fn)
    {
        listen(std::move(fn)).bindTo(owner);
    }

    // Expires with this container: a task that may outlive it (its registry ends while a request
    // is out) checks it after each wait.
    std::weak_ptr<const void> lifetime() const { return listeners_; }

    int listenerCount() const
    {
        int n = 0;
        for (const auto &e : listeners_->entries)
            n += e.fn ? 1 : 0;
        return n;
    }

    void emit(State next)
    {
        if constexpr (CompareByContent) {
            if (next == state_)
                return;
        }
        state_ = std::move(next);
        notify();
    }

private:
    void notify()
    {
        // Listeners may end this container's owner chain; keep the list alive for the loop.
        auto list = listeners_;
        const State snapshot = state_;
        const size_t count = list->entries.size();
        ++list->dispatching;
        for (size_t i = 0; i < count && i < list->entries.size(); ++i) {
            auto fn = list->entries[i].fn; // copy: the entry may be removed while running
            if (!fn)
                continue;
            try {
                fn(&snapshot);
            } catch (...) {
                detail::reportListenerFailure(std::current_exception());
            }
        }
        --list->dispatching;
        list->compact();
    }

    State state_;
    std::shared_ptr<detail::ListenerList> listeners_ = std::make_shared<detail::ListenerList>();
};

} // namespace tarvo
