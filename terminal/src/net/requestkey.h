#pragma once

#include <QJsonObject>

namespace tarvo {

// A request that moves money (a ticket, a withdrawal) carries a key made once for it. The HTTP stack
// may send it again when the connection closes before the reply (and so may the repeat after a token
// refresh); the backend carries out each key once and answers a repeat as it answered the first.
inline constexpr QLatin1StringView kRequestKeyField{"idempotencyKey"};

// `body` with a new random key (a UUID) under kRequestKeyField.
QJsonObject withNewRequestKey(QJsonObject body);

} // namespace tarvo
