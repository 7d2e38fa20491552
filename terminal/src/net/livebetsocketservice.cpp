/*
 * Builds the liveDataForBet payload and hands it to whichever Sender was set last; with no sender
 * set, or an empty bets object, nothing is sent.
 */
#include "net/livebetsocketservice.h"

#include "core/session.h"

#include <QJsonValue>

namespace tarvo {

namespace {
LiveBetSocketService::Sender &sender()
{
    static LiveBetSocketService::Sender s;
    return s;
}
} // namespace

void LiveBetSocketService::emit(const QJsonObject &bets, int gameId, const QString &type)
{
    if (bets.isEmpty())
        return;
    const auto &userid = session().userid;
    const QJsonObject payload{{QStringLiteral("gameId"), gameId},
                              {QStringLiteral("userId"), userid ? QJsonValue(*userid) : QJsonValue()},
                              {QStringLiteral("bets"), bets},
                              {QStringLiteral("type"), type}};
    if (sender())
        sender()(QStringLiteral("liveDataForBet"), payload);
}

void LiveBetSocketService::setSender(Sender s) { sender() = std::move(s); }

} // namespace tarvo
