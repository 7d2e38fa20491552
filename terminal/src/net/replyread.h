#pragma once

#include <QString>

#include <variant>

namespace tarvo {

// What a reply reader finds: the value the reply carries, a decline ("success" not true), or a
// reply that does not read. Readers read a reply whole, before any of it is applied, and never
// throw.

// The reply does not read; `reason` is for the error log.
struct UnreadableReply {
    QString reason;
};
// "success" is not true. `message` is the reply's text "message", empty when there is none.
struct Declined {
    QString message;
};

template <class T>
using ReplyRead = std::variant<T, Declined, UnreadableReply>;

} // namespace tarvo
