/*
 * Reads backend JSON replies into one ReplyRead variant per kind. A reply that is not an object is
 * an UnreadableReply, and one whose "success" is not true is Declined. Only after both checks pass
 * is the "data" part read for the kind asked.
 */
#include "lobby/lobbyreplies.h"

#include "round/jsontext.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tarvo {

namespace {

std::optional<QJsonObject> envelopeOf(const QJsonValue &reply)
{
    if (!reply.isObject())
        return std::nullopt;
    return reply.toObject();
}

// Only the JSON value true counts; a missing key, false, 1 or "true" all read as not succeeded.
bool succeeded(const QJsonObject &reply) { return reply.value(QLatin1String("success")) == QJsonValue(true); }

Declined declined(const QJsonObject &reply)
{
    const QJsonValue message = reply.value(QLatin1String("message"));
    // A message that is absent or not a string becomes the empty QString.
    return {message.isString() ? message.toString() : QString()};
}

const UnreadableReply kNotAnObject{QStringLiteral("the reply is not an object")};

} // namespace

ReplyRead<PendingTransfer> readPendingReply(const QJsonValue &reply)
{
    const auto object = envelopeOf(reply);
    if (!object)
        return kNotAnObject;
    if (!succeeded(*object))
        return declined(*object);
    const QJsonValue data = object->value(QLatin1String("data"));
    // An absent or null "data" and an empty list both read as an empty PendingTransfer, not as a
    // failure.
    if (data.isUndefined() || data.isNull())
        return PendingTransfer{}; // no list: nothing pending
    if (!data.isArray())
        return UnreadableReply{QStringLiteral("\"data\" is not a list")};
    const QJsonArray list = data.toArray();
    if (list.isEmpty())
        return PendingTransfer{};
    if (!list.first().isObject())
        return UnreadableReply{QStringLiteral("the first pending record is not an object")};
    // Only the first record counts; an amount that is absent or not a number counts as 0.
    const QJsonObject first = list.first().toObject();
    return PendingTransfer{decimalFromText(first.value(QLatin1String("amount"))).value_or(0.0),
                           jsonText(first.value(QLatin1String("transactionId"))).value_or(QString())};
}

ReplyRead<ParentAgent> readParentAgentReply(const QJsonValue &reply)
{
    const auto object = envelopeOf(reply);
    if (!object)
        return kNotAnObject;
    if (!succeeded(*object))
        return declined(*object);
    // A "data" that is not an object reads as an empty object. A missing role, a non-object data
    // and an empty role all fall back to "Agent".
    const QString role = jsonText(object->value(QLatin1String("data")).toObject().value(QLatin1String("role"))).value_or(QString());
    return ParentAgent{role.isEmpty() ? QStringLiteral("Agent") : role};
}

ReplyRead<Accepted> readAcceptanceReply(const QJsonValue &reply)
{
    const auto object = envelopeOf(reply);
    if (!object)
        return kNotAnObject;
    if (!succeeded(*object))
        return declined(*object);
    // The "data" part is not looked at; only the envelope decides.
    return Accepted{};
}

} // namespace tarvo
