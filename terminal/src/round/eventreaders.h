#pragma once

#include "net/replyread.h"
#include "round/roundtraits.h"

#include <QJsonValue>
#include <QString>

#include <optional>
#include <variant>

namespace tarvo {

// Readers of the round events the session socket brings: plain functions, like the reply readers,
// so that each can be fuzzed. They never throw; a payload that does not read says why.

template <class T>
using EventRead = std::variant<T, UnreadableReply>;

// The "countdown" field as a number or its text; anything else counts 0.
int parseCountdown(const QJsonValue &countdown);

// "countdown": the count of the round clock.
EventRead<int> readCountdownEvent(const QJsonValue &payload);

// "error": true when it says the session token is no longer valid (statusCode 401).
EventRead<bool> readSocketErrorEvent(const QJsonValue &payload);

// A wheel game's winning-number event: the number and its multiplier.
struct WheelDraw {
    int winningNumber = 0;
    int xValue = 1;
};
EventRead<WheelDraw> readWheelDrawEvent(const QJsonValue &payload);

// A roulette game's winning-number event. A number held for a win waiting for Take (`held`) stands
// instead of the event's; the event's multiplier must read all the same.
template <class G>
EventRead<typename RoundTraits<G>::WinningNumber> readRouletteDrawEvent(const QJsonValue &payload,
                                                                         const std::optional<QString> &held);

extern template EventRead<int> readRouletteDrawEvent<Game3>(const QJsonValue &, const std::optional<QString> &);
extern template EventRead<QString> readRouletteDrawEvent<Game4>(const QJsonValue &, const std::optional<QString> &);

} // namespace tarvo
