#include "round/betplacedata.h"

#include "round/roundstate.h"

#include "core/errorlog.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "net/httpexception.h"
#include "net/httpretry.h"
#include "net/requestkey.h"
#include "account/balancecubit.h"
#include "round/numberamounts.h"
#include "round/replyreaders.h"
#include "round/wheelbets.h"

namespace tarvo {

namespace {

QCoro::Task<QJsonValue> postTicket(QJsonObject body)
{
    return DioClient::instance().post(QStringLiteral("/api/game/confirmBet"), QJsonValue(body));
}

} // namespace

QCoro::Task<> noBalanceRefresh() { co_return; }

template <class G>
QJsonObject BetPlaceData<G>::toJson(const Bets &bets)
{
    return {{QStringLiteral("bets"), bets.toJson()},
            {QStringLiteral("gameId"), G::id},
            {QStringLiteral("systemId"), session().systemId}};
}

template <class G>
QCoro::Task<QJsonObject> BetPlaceData<G>::sendBody(QJsonObject body, TicketAuth auth, StoreTicketCubit<G> &store,
                                                   BalanceCubit &balance, bool retrying)
{
    const QString source = QStringLiteral("%1BetPlaceData.send").arg(G::name);
    // One key for this ticket: every resend of it, and the repeat after a token refresh, carries it.
    body = withNewRequestKey(std::move(body));
    QJsonValue reply;
    std::optional<BetPlacementError> failure;
    try {
        RetryableRequest request = [body](bool) { return postTicket(body); };
        QCoro::Task<QJsonValue> pending = retrying ? request(true) : withRefreshOn401(request, auth.refreshToken);
        reply = co_await std::move(pending);
    } catch (const HttpException &e) {
        logException(std::current_exception(), source);
        // Only a 4xx is the backend's refusal. A 5xx may come after the ticket was stored (a fault
        // after the commit, a gateway's time-out); it proves nothing, like no reply at all.
        const bool refused = e.status() >= 400 && e.status() < 500;
        failure.emplace(failureMessage(e, QStringLiteral("Network error")), refused);
    } catch (...) {
        logException(std::current_exception(), source);
        failure.emplace(QStringLiteral("Unexpected error during bet placement"), false);
    }
    if (failure) {
        if (!failure->refused()) {
            QCoro::Task<> refresh = auth.refreshBalance();
            co_await std::move(refresh);
        }
        throw *failure;
    }

    TicketRead read = readTicketReply(reply);
    if (const auto *declined = std::get_if<Declined>(&read)) {
        throw BetPlacementError(declined->message.isEmpty() ? QStringLiteral("Bet placement failed") : declined->message,
                                true);
    }
    if (const auto *unreadable = std::get_if<UnreadableReply>(&read)) {
        logError(QStringLiteral("Unreadable ticket reply: ") + unreadable->reason, source);
        QCoro::Task<> refresh = auth.refreshBalance();
        co_await std::move(refresh);
        throw BetPlacementError(QStringLiteral("Bet placement failed"), false);
    }
    // Accepted: the backend holds the stakes, so betting stays locked whatever else the reply lacks.
    const TicketAccepted &accepted = std::get<TicketAccepted>(read);
    if (!accepted.unread.isEmpty())
        logError(QStringLiteral("Accepted ticket reply without a readable %1").arg(accepted.unread.join(u'/')), source);
    if (accepted.balance)
        balance.updateFromBackend(*accepted.balance);
    if (accepted.ticketId)
        store.storeTicket(*accepted.ticketId);
    roundState<G>().ticketAccepted();
    co_return reply.toObject();
}

template class BetPlaceData<Game1>;
template class BetPlaceData<Game2>;
template class BetPlaceData<Game3>;
template class BetPlaceData<Game4>;

} // namespace tarvo
