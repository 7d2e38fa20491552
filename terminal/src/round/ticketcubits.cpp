#include "round/ticketcubits.h"

#include "core/errorlog.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "account/balancecubit.h"
#include "net/httpexception.h"
#include "round/replyreaders.h"

#include <QJsonObject>

namespace tarvo {

template <class G>
QCoro::Task<> ClaimTicketCubit<G>::initializeClaimTicket(QString ticketId, BalanceCubit &balance)
{
    const QString source = QStringLiteral("%1ClaimTicketCubit.initializeClaimTicket").arg(G::name);
    const auto alive = this->lifetime();
    std::optional<QJsonValue> reply;
    bool unknownOutcome = false;
    try {
        const QJsonObject body{{QStringLiteral("gameId"), G::id}, {QStringLiteral("ticketId"), ticketId}};
        QCoro::Task<QJsonValue> pending = DioClient::instance().post(QStringLiteral("/api/game/claimTicket"), body);
        reply = co_await std::move(pending);
    } catch (const HttpException &failure) {
        logException(std::current_exception(), source);
        // No answer, a 5xx, no readable envelope, or a conflict: an earlier send of this very claim
        // (the network stack sends again when a connection drops) may have been paid.
        unknownOutcome = failure.status() == 0 || failure.status() >= 500 || !failure.body().isObject()
                         || failure.status() == 409;
    } catch (...) {
        logException(std::current_exception(), source);
        unknownOutcome = true;
    }
    if (alive.expired())
        co_return;
    if (reply) {
        const auto read = readClaimReply(*reply);
        if (const auto *paid = std::get_if<ClaimPaid>(&read)) {
            balance.updateFromBackend(paid->balance);
            checkLastBet_.resetCheckLastBet();
            this->emit(ClaimTicketStateLoaded<G>{});
            co_return;
        }
        if (const auto *unreadable = std::get_if<UnreadableReply>(&read)) {
            logError(QStringLiteral("Unreadable claim reply: ") + unreadable->reason, source);
            // Only a reply that says "success" false is a plain refusal.
            unknownOutcome = true;
        }
    }
    if (unknownOutcome && refreshBalance_) {
        QCoro::Task<> refresh = refreshBalance_();
        co_await std::move(refresh);
    }
}

template class ClaimTicketCubit<Game1>;
template class ClaimTicketCubit<Game2>;
template class ClaimTicketCubit<Game3>;
template class ClaimTicketCubit<Game4>;

} // namespace tarvo
