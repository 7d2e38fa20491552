#include "round/betplacedata.h"

#include "core/session.h"
#include "net/dioclient.h"
#include "net/httpexception.h"
#include "net/httpretry.h"
#include "round/numberamounts.h"
#include "round/jsontext.h"
#include "account/balancecubit.h"
#include "round/wheelbets.h"

namespace tarvo {

namespace {

QCoro::Task<QJsonValue> postTicket(QJsonObject body)
{
    return DioClient::instance().post(QStringLiteral("/api/game/confirmBet"), QJsonValue(body));
}

} // namespace

template <class G>
QJsonObject BetPlaceData<G>::toJson(const Bets &bets)
{
    return {{QStringLiteral("bets"), bets.toJson()},
            {QStringLiteral("gameId"), G::id},
            {QStringLiteral("systemId"), session().systemId}};
}

template <class G>
QCoro::Task<QJsonObject> BetPlaceData<G>::sendBody(QJsonObject body, std::function<QCoro::Task<>()> refresh,
                                                   StoreTicketCubit<G> &store, BalanceCubit &balance, bool retrying)
{
    QJsonObject reply;
    try {
        RetryableRequest request = [body](bool) { return postTicket(body); };
        QCoro::Task<QJsonValue> pending = retrying ? request(true) : withRefreshOn401(request, std::move(refresh));
        const QJsonValue value = co_await std::move(pending);
        reply = value.toObject();
    } catch (const HttpException &failure) {
        throw BetPlacementError(failureMessage(failure, QStringLiteral("Network error")));
    } catch (...) {
        throw BetPlacementError(QStringLiteral("Unexpected error during bet placement"));
    }

    if (reply.value(QLatin1String("success")) != QJsonValue(true)) {
        const QJsonValue message = reply.value(QLatin1String("message"));
        throw BetPlacementError(message.isString() && !message.toString().isEmpty() ? message.toString()
                                                                                    : QStringLiteral("Bet placement failed"));
    }
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    const auto newBalance = decimalFromText(data.value(QLatin1String("balance")));
    if (!newBalance)
        throw BetPlacementError(QStringLiteral("Unexpected error during bet placement"));
    session().balance = *newBalance;
    balance.updateBalance(*newBalance);
    const auto ticketId = jsonText(data.value(QLatin1String("ticketId")));
    if (!ticketId)
        throw BetPlacementError(QStringLiteral("Unexpected error during bet placement"));
    store.storeTicket(*ticketId);
    RoundFlags &flags = roundFlags<G>();
    flags.betsLocked = true;
    if constexpr (RoundTraits<G>::setsTicketConfirmed)
        flags.ticketConfirmed = true;
    co_return reply;
}

template class BetPlaceData<Game1>;
template class BetPlaceData<Game2>;
template class BetPlaceData<Game3>;
template class BetPlaceData<Game4>;

} // namespace tarvo
