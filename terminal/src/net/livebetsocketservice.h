#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

namespace tarvo {

// Reports chips placed or removed before a ticket is confirmed ("liveDataForBet").
class LiveBetSocketService {
public:
    // Sends {"gameId", "userId", "bets", "type"} unless `bets` is empty.
    static void emit(const QJsonObject &bets, int gameId, const QString &type);

    // Where the payload goes: the session socket installs itself here when it is created.
    using Sender = std::function<void(const QString &event, const QJsonObject &payload)>;
    static void setSender(Sender sender);
};

} // namespace tarvo
