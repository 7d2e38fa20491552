/*
 * Converts between QJsonValue and body bytes. Bare scalars, which QJsonDocument alone cannot hold,
 * are handled by wrapping them in a one-element array. decodeReplyBody adds the empty-body rule on
 * top of decodeJson.
 */
#include "net/jsonbody.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvo {

QByteArray encodeJson(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A bare scalar: encode it inside an array and drop the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For example, the number 5 encodes as "[5]", and dropping the first and last byte leaves "5".
    return wrapped.mid(1, wrapped.size() - 2);
}

std::optional<QJsonValue> decodeJson(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError)
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + bytes + ']', &error);
    // The size check rejects text such as "1,2", which parses once bracketed but holds two values.
    if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1)
        return wrapped.array().first();
    return std::nullopt;
}

std::optional<QJsonValue> decodeReplyBody(const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Null);
    return decodeJson(bytes);
}

} // namespace tarvo
