/*
 * Turns raw JSON replies of the round services into typed results without throwing. Each reader
 * checks that the reply is an object, splits on "success", then checks the fields it needs and
 * returns the first type rule that fails as an UnreadableReply. envelopeOf and declined serve
 * every reader except readLastBetReply, which reads "success" and "message" itself because both
 * must be typed there. readTicketReply alone tolerates bad fields and lists them instead of
 * failing.
 */
#include "round/replyreaders.h"

#include "round/jsontext.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tarvo {

namespace {

// The envelope of a reply: an object whose "success" is exactly true, else why not.
struct Envelope {
    // The reply object; empty when the reply was not one.
    QJsonObject object;
    // Set only when the reply is not a JSON object; readers check it before anything else.
    std::optional<UnreadableReply> unreadable;
    // True only when "success" equals the boolean true; a text "true" or the number 1 does not
    // count.
    bool success = false;
};

Envelope envelopeOf(const QJsonValue &reply)
{
    if (!reply.isObject())
        return {{}, UnreadableReply{QStringLiteral("the reply is not an object")}};
    const QJsonObject object = reply.toObject();
    return {object, std::nullopt, object.value(QLatin1String("success")) == QJsonValue(true)};
}

// The message is optional: a missing or non-text "message" gives an empty reason, so a decline
// never becomes unreadable.
Declined declined(const QJsonObject &reply)
{
    const QJsonValue message = reply.value(QLatin1String("message"));
    return {message.isString() ? message.toString() : QString()};
}

// Builds the reason text, e.g. notA("a list", "data") gives "data" is not a list, with the key in
// quotes.
UnreadableReply notA(const char *kind, QLatin1String key)
{
    return {QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(kind))};
}

} // namespace

template <class G>
ReplyRead<QList<Last10Result<G>>> readLast10Reply(const QJsonValue &reply)
{
    // Order matters: an unreadable envelope wins over a decline, and a decline returns before
    // "data" is looked at.
    const Envelope envelope = envelopeOf(reply);
    if (envelope.unreadable)
        return *envelope.unreadable;
    if (!envelope.success)
        return declined(envelope.object);
    const QJsonValue data = envelope.object.value(QLatin1String("data"));
    if (!data.isArray())
        return notA("a list", QLatin1String("data"));
    QList<Last10Result<G>> results;
    // Any bad record returns at once, so a partly read list is never returned.
    for (const QJsonValue &element : data.toArray()) {
        if (!element.isObject())
            return UnreadableReply{QStringLiteral("a result record is not an object")};
        const QJsonObject record = element.toObject();
        if (!record.value(QLatin1String("drawTime")).isString())
            return notA("a text", QLatin1String("drawTime"));
        // The roulette games drop the x-value, yet it must be an integer.
        const auto xValue = strictInteger(record.value(QLatin1String("xValue")));
        if (!xValue)
            return notA("an integer", QLatin1String("xValue"));
        const QJsonValue winner = record.value(QLatin1String("winner"));
        if (!winner.isString())
            return notA("a text", QLatin1String("winner"));
        // Wheel games keep the x-value with the winner; the others keep the winner only.
        if constexpr (WheelGame<G>)
            results.append({*xValue, winner.toString()});
        else
            results.append({winner.toString()});
    }
    return results;
}

ReplyRead<DrawTimeDate> readDrawTimeReply(const QJsonValue &reply)
{
    const Envelope envelope = envelopeOf(reply);
    if (envelope.unreadable)
        return *envelope.unreadable;
    if (!envelope.success)
        return declined(envelope.object);
    // A missing or non-object "data" becomes an empty object, so the failure surfaces as
    // "drawDate" not being a text.
    const QJsonObject data = envelope.object.value(QLatin1String("data")).toObject();
    const QJsonValue drawDate = data.value(QLatin1String("drawDate"));
    const QJsonValue drawTime = data.value(QLatin1String("drawTime"));
    if (!drawDate.isString())
        return notA("a text", QLatin1String("drawDate"));
    if (!drawTime.isString())
        return notA("a text", QLatin1String("drawTime"));
    return DrawTimeDate{drawTime.toString(), drawDate.toString()};
}

ReplyRead<XValueCounts> readXValueCountReply(const QJsonValue &reply)
{
    const Envelope envelope = envelopeOf(reply);
    if (envelope.unreadable)
        return *envelope.unreadable;
    if (!envelope.success)
        return declined(envelope.object);
    const QJsonObject data = envelope.object.value(QLatin1String("data")).toObject();
    // Each count sits one level down, e.g. data.x2ValueCountToday.2Xcount; a missing group reads
    // as an empty object and so gives no integer.
    auto count = [&](const char *group, const char *key) {
        return strictInteger(data.value(QLatin1String(group)).toObject().value(QLatin1String(key)));
    };
    const auto x2 = count("x2ValueCountToday", "2Xcount");
    const auto x3 = count("x3ValueCountToday", "3Xcount");
    const auto x4 = count("x4ValueCountToday", "4Xcount");
    // One reason covers all three counts.
    if (!x2 || !x3 || !x4)
        return UnreadableReply{QStringLiteral("an x-value count is not an integer")};
    return XValueCounts{*x2, *x3, *x4};
}

// Unlike the other readers, "success" false is not a decline here: it goes on to read an open
// ticket from "data".
LastBetRead readLastBetReply(const QJsonValue &reply)
{
    if (!reply.isObject())
        return UnreadableReply{QStringLiteral("the reply is not an object")};
    const QJsonObject object = reply.toObject();
    const QJsonValue success = object.value(QLatin1String("success"));
    const QJsonValue message = object.value(QLatin1String("message"));
    if (!success.isBool())
        return notA("a boolean", QLatin1String("success"));
    if (!message.isString())
        return notA("a text", QLatin1String("message"));
    // With "success" true, only this exact message counts as claimed; any other text means no
    // change.
    if (success.toBool())
        return message.toString() == QLatin1String("Last bet is claimed") ? LastBetRead(LastBetClaimed{})
                                                                          : LastBetRead(LastBetNoChange{});
    const QJsonValue data = object.value(QLatin1String("data"));
    // A failed check without a data object means nothing to change, not an unreadable reply.
    if (!data.isObject())
        return LastBetNoChange{};
    // The win amount may come as a number or a text and is kept as text, e.g. 150 becomes "150".
    const auto winAmount = jsonText(data.toObject().value(QLatin1String("winAmount")));
    const QJsonValue ticketId = data.toObject().value(QLatin1String("ticketId"));
    if (!winAmount)
        return notA("a number or a text", QLatin1String("winAmount"));
    if (!ticketId.isString())
        return notA("a text", QLatin1String("ticketId"));
    return LastBetOpen{*winAmount, ticketId.toString()};
}

TicketRead readTicketReply(const QJsonValue &reply)
{
    const Envelope envelope = envelopeOf(reply);
    if (envelope.unreadable)
        return *envelope.unreadable;
    if (!envelope.success)
        return declined(envelope.object);
    // Fields are read one by one and failures recorded, since success already means the stakes
    // were taken.
    TicketAccepted accepted;
    const QJsonObject data = envelope.object.value(QLatin1String("data")).toObject();
    accepted.balance = decimalFromText(data.value(QLatin1String("balance")));
    if (!accepted.balance)
        accepted.unread << QStringLiteral("balance");
    accepted.ticketId = jsonText(data.value(QLatin1String("ticketId")));
    if (!accepted.ticketId)
        accepted.unread << QStringLiteral("ticketId");
    return accepted;
}

ReplyRead<ClaimPaid> readClaimReply(const QJsonValue &reply)
{
    const Envelope envelope = envelopeOf(reply);
    if (envelope.unreadable)
        return *envelope.unreadable;
    if (!envelope.success)
        return declined(envelope.object);
    const QJsonValue data = envelope.object.value(QLatin1String("data"));
    if (!data.isObject())
        return notA("an object", QLatin1String("data"));
    // "winAmount" and "winner" are read but not kept; "xValue" must be an integer.
    const QJsonObject paid = data.toObject();
    if (!strictInteger(paid.value(QLatin1String("xValue"))))
        return notA("an integer", QLatin1String("xValue"));
    // The balance may come as a number or a text; it must read as a finite decimal, or the whole
    // claim reply is unreadable.
    const auto balance = decimalFromText(paid.value(QLatin1String("balance")));
    if (!balance)
        return notA("a decimal", QLatin1String("balance"));
    return ClaimPaid{*balance};
}

// Explicit instantiations for the four games, matching the extern declarations in the header, so
// the template body is compiled only here.
template ReplyRead<QList<Last10Result<Game1>>> readLast10Reply<Game1>(const QJsonValue &);
template ReplyRead<QList<Last10Result<Game2>>> readLast10Reply<Game2>(const QJsonValue &);
template ReplyRead<QList<Last10Result<Game3>>> readLast10Reply<Game3>(const QJsonValue &);
template ReplyRead<QList<Last10Result<Game4>>> readLast10Reply<Game4>(const QJsonValue &);

} // namespace tarvo
