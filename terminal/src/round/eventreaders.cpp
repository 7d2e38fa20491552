/*
 * Turns socket event payloads into values, or into UnreadableReply with a reason. The countdown
 * accepts a number or its text. The error event looks for a strict numeric 401. Both draw events
 * need a readable winning number and a readable `xValue`. The roulette reader returns an int or
 * the text itself, as RoundTraits<G>::WinningNumber requires.
 */
#include "round/eventreaders.h"

#include "round/jsontext.h"

#include <QJsonObject>

namespace tarvo {

namespace {

const QString kUnreadableNumber = QStringLiteral("Unreadable winning number");

} // namespace

// A missing or non-integer value counts 0. For example, "12" gives 12, while 12.5 and true give 0.
int parseCountdown(const QJsonValue &countdown) { return integerFromText(countdown).value_or(0); }

EventRead<int> readCountdownEvent(const QJsonValue &payload)
{
    if (!payload.isObject())
        return UnreadableReply{QStringLiteral("A \"countdown\" payload is not an object")};
    // Only a non-object payload fails. An object without "countdown" reads as 0.
    return parseCountdown(payload.toObject().value(QLatin1String("countdown")));
}

EventRead<bool> readSocketErrorEvent(const QJsonValue &payload)
{
    if (!payload.isObject())
        return UnreadableReply{QStringLiteral("An \"error\" payload is not an object")};
    // strictInteger accepts JSON numbers only, so a statusCode of "401" as text gives false.
    return strictInteger(payload.toObject().value(QLatin1String("statusCode"))) == 401;
}

EventRead<WheelDraw> readWheelDrawEvent(const QJsonValue &payload)
{
    // A non-object payload becomes an empty object, so its missing fields make it unreadable
    // without a separate check.
    const QJsonObject event = payload.toObject();
    const auto number = integerFromText(event.value(QLatin1String("winningNumber")));
    const auto xValue = integerFromText(event.value(QLatin1String("xValue")));
    if (!number || !xValue)
        return UnreadableReply{kUnreadableNumber};
    return WheelDraw{*number, *xValue};
}

template <class G>
EventRead<typename RoundTraits<G>::WinningNumber> readRouletteDrawEvent(const QJsonValue &payload,
                                                                         const std::optional<QString> &held)
{
    const QJsonObject event = payload.toObject();
    // A held number replaces the event's, but the event's `xValue` must still read.
    const std::optional<QString> text = held ? held : jsonText(event.value(QLatin1String("winningNumber")));
    if (!text || !integerFromText(event.value(QLatin1String("xValue"))))
        return UnreadableReply{kUnreadableNumber};
    if constexpr (std::is_same_v<typename RoundTraits<G>::WinningNumber, int>) {
        // For int games the text must be an optional sign and digits: "17" gives 17, "17a" is
        // unreadable.
        const auto number = parseInteger(*text);
        if (!number)
            return UnreadableReply{kUnreadableNumber};
        return *number;
    } else {
        return *text;
    }
}

template EventRead<int> readRouletteDrawEvent<Game3>(const QJsonValue &, const std::optional<QString> &);
template EventRead<QString> readRouletteDrawEvent<Game4>(const QJsonValue &, const std::optional<QString> &);

} // namespace tarvo
