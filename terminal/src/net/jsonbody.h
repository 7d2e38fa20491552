#pragma once

#include <QByteArray>
#include <QJsonValue>

#include <optional>

namespace tarvo {

// JSON bodies as the backend sends and takes them: any JSON text, bare scalars included.

QByteArray encodeJson(const QJsonValue &value);
// nullopt when the bytes are not JSON.
std::optional<QJsonValue> decodeJson(const QByteArray &bytes);
// The body of a successful reply: null when it is empty or blank, nullopt when it is not JSON.
std::optional<QJsonValue> decodeReplyBody(const QByteArray &bytes);

} // namespace tarvo
