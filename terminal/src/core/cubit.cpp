/*
 * Keeps each Cubit's listeners in a shared list that Subscriptions point at weakly, so ending a
 * subscription clears its entry and a list already gone is skipped.
 */
#include "core/cubit.h"

#include "core/errorlog.h"

#include <algorithm>

namespace tarvo {

void detail::ListenerList::remove(quint64 id)
{
    // Only the function is cleared; compact() erases the entry unless a notify loop is running,
    // which keeps that loop's indices valid.
    for (auto &e : entries) {
        if (e.id == id)
            e.fn = nullptr;
    }
    compact();
}

void detail::reportListenerFailure(const std::exception_ptr &failure)
{
    logException(failure, QStringLiteral("Cubit.notify"));
}

void detail::ListenerList::compact()
{
    if (dispatching > 0)
        return;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry &e) { return !e.fn; }),
                  entries.end());
}

Subscription::Subscription(std::weak_ptr<detail::ListenerList> list, quint64 id)
    : list_(std::move(list)), id_(id)
{
}

Subscription::Subscription(Subscription &&other) noexcept
    : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0))
{
}

Subscription &Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        cancel();
        list_ = std::move(other.list_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

Subscription::~Subscription() { cancel(); }

void Subscription::cancel()
{
    if (id_ == 0)
        return;
    // If the list expired with its Cubit there is nothing to remove.
    if (auto list = list_.lock())
        list->remove(id_);
    id_ = 0;
    list_.reset();
}

bool Subscription::active() const { return id_ != 0 && !list_.expired(); }

namespace {
class SubscriptionHolder : public QObject {
public:
    SubscriptionHolder(Subscription sub, QObject *parent) : QObject(parent), sub_(std::move(sub)) {}

private:
    Subscription sub_;
};
} // namespace

void Subscription::bindTo(QObject *owner) &&
{
    // The holder is a child of owner, so Qt deletes it with owner and its member's destructor
    // cancels the subscription.
    new SubscriptionHolder(std::move(*this), owner);
}

} // namespace tarvo
