#include "round/ticketcubits.h"

#include "core/errorlog.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "round/jsontext.h"
#include "account/balancecubit.h"

#include <QJsonObject>

namespace tarvo {

template <class G>
QCoro::Task<> ClaimTicketCubit<G>::initializeClaimTicket(QString ticketId, BalanceCubit &balance)
{
    const QString source = QStringLiteral("%1ClaimTicketCubit.initializeClaimTicket").arg(G::name);
    QJsonObject reply;
    try {
        const QJsonObject body{{QStringLiteral("gameId"), G::id}, {QStringLiteral("ticketId"), ticketId}};
        QCoro::Task<QJsonValue> pending = DioClient::instance().post(QStringLiteral("/api/game/claimTicket"), body);
        const QJsonValue value = co_await std::move(pending);
        reply = value.toObject();
    } catch (...) {
        logException(std::current_exception(), source);
        co_return;
    }
    const QJsonValue data = reply.value(QLatin1String("data"));
    if (reply.value(QLatin1String("success")) != QJsonValue(true) || !data.isObject())
        co_return;
    // "winAmount" and "winner" are read but not kept; "xValue" must be an integer.
    const QJsonObject paid = data.toObject();
    const auto newBalance = decimalFromText(paid.value(QLatin1String("balance")));
    if (!strictInteger(paid.value(QLatin1String("xValue"))) || !newBalance) {
        logError(QStringLiteral("Unreadable claim reply"), source);
        co_return;
    }
    session().balance = *newBalance;
    balance.updateBalance(*newBalance);
    checkLastBet_.resetCheckLastBet();
    this->emit(ClaimTicketStateLoaded<G>{});
}

template class ClaimTicketCubit<Game1>;
template class ClaimTicketCubit<Game2>;
template class ClaimTicketCubit<Game3>;
template class ClaimTicketCubit<Game4>;

} // namespace tarvo
