#include "lobby/lobbyflows.h"

#include "account/authcubit.h"
#include "account/depositblinkingcubit.h"
#include "core/detached.h"
#include "core/errorlog.h"
#include "core/registry.h"
#include "net/dioclient.h"
#include "net/httpexception.h"
#include "round/roundqueries.h"
#include "round/winningnumbercubit.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace tarvo {

namespace {

const QString kPendingPath = QStringLiteral("/api/userBalance/getPendingWithdrawals");
const QString kParentAgentPath = QStringLiteral("/api/userbalance/getParentAgent");
const QString kWithdrawalPath = QStringLiteral("/api/userBalance/requestWithdrawal");
const QString kApprovePath = QStringLiteral("/api/userBalance/approveTransaction/");

bool succeeded(const QJsonObject &reply) { return reply.value(QLatin1String("success")) == QJsonValue(true); }

// The text form of a number or text value; empty for anything else.
QString textForm(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

double decimalOrZero(const QJsonValue &value)
{
    bool ok = false;
    const double d = value.isDouble() ? value.toDouble() : textForm(value).trimmed().toDouble(&ok);
    if (value.isDouble())
        ok = true;
    return ok && std::isfinite(d) ? d : 0.0;
}

// Built outside the coroutines: GCC 12 miscompiles string literals in their braced lists.
QJsonObject withdrawalBody(double amount, const QString &password)
{
    return QJsonObject{{QStringLiteral("amount"), amount}, {QStringLiteral("password"), password}};
}

QJsonObject approvalBody() { return QJsonObject{{QStringLiteral("status"), true}}; }

template <class G>
void startGameFeeds()
{
    try {
        lookup<WinningNumberCubit<G>>().initializeWinnerSocket();
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("GameSelection.initializeWinnerSocket"));
    }
    runDetached(lookup<Last10dataCubit<G>>().fetchLast10Results());
}

} // namespace

void LobbyFlows::startRoundFeeds()
{
    startGameFeeds<Game1>();
    startGameFeeds<Game2>();
    startGameFeeds<Game3>();
    startGameFeeds<Game4>();
}

QCoro::Task<> LobbyFlows::callWithdrawalApis()
{
    DepositBlinkingCubit &deposit = lookup<DepositBlinkingCubit>();
    const std::weak_ptr<DepositBlinkingCubit> alive = Registry::current().weak<DepositBlinkingCubit>();
    try {
        const QJsonObject reply = (co_await DioClient::instance().get(kPendingPath)).toObject();
        if (alive.expired() || !succeeded(reply))
            co_return;
        const QJsonArray data = reply.value(QLatin1String("data")).toArray();
        if (data.isEmpty()) {
            deposit.clearDeposit();
            co_return;
        }
        const QJsonObject first = data.first().toObject();
        const double amount = decimalOrZero(first.value(QLatin1String("amount")));
        const QString transactionId = textForm(first.value(QLatin1String("transactionId")));
        if (amount > 0)
            deposit.updateDeposit(transactionId, amount);
        else
            deposit.clearDeposit();
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("GameSelection.callWithdrawalApis"));
    }
}

QCoro::Task<> LobbyFlows::hitBeforeWithdrawl()
{
    try {
        co_await DioClient::instance().get(kParentAgentPath);
    } catch (const HttpException &) {
        // The reply and its failure are of no use here.
    }
}

QCoro::Task<LobbyFlows::AgentLookup> LobbyFlows::lookupParentAgent()
{
    AgentLookup result;
    try {
        const QJsonObject reply = (co_await DioClient::instance().get(kParentAgentPath)).toObject();
        if (succeeded(reply)) {
            const QString text = textForm(reply.value(QLatin1String("data")).toObject().value(QLatin1String("role")));
            result.role = text.isEmpty() ? QStringLiteral("Agent") : text;
        } else {
            result.failure = kAgentFailed;
        }
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("GameSelection.handleWithdrawal"));
        result.failure = kAgentError;
    }
    co_return result;
}

QCoro::Task<LobbyFlows::WithdrawalResult> LobbyFlows::requestWithdrawal(QString password, double amount)
{
    AuthCubit &auth = lookup<AuthCubit>();
    const std::weak_ptr<AuthCubit> alive = Registry::current().weak<AuthCubit>();
    WithdrawalResult result;
    try {
        const QJsonObject reply =
            (co_await DioClient::instance().post(kWithdrawalPath, withdrawalBody(amount, password))).toObject();
        if (succeeded(reply)) {
            if (!alive.expired() && auth.hasCredentials())
                co_await auth.authenticate(auth.username, auth.password, AuthenticateFlags{.silent = true});
            result.accepted = true;
            co_return result;
        }
        const QJsonValue message = reply.value(QLatin1String("message"));
        result.failure = message.isString() && !message.toString().isEmpty() ? message.toString() : kRequestFailed;
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("GameSelection.submitWithdrawal"));
        result.failure = kNetworkError;
    }
    co_return result;
}

QCoro::Task<> LobbyFlows::approveAndRefresh()
{
    DepositBlinkingCubit &deposit = lookup<DepositBlinkingCubit>();
    AuthCubit &auth = lookup<AuthCubit>();
    const std::weak_ptr<AuthCubit> alive = Registry::current().weak<AuthCubit>();
    const QString transactionId = deposit.state().transactionId;
    try {
        const QJsonObject reply =
            (co_await DioClient::instance().post(kApprovePath + transactionId, approvalBody())).toObject();
        if (alive.expired() || !succeeded(reply))
            co_return;
        deposit.clearDeposit();
        if (auth.hasCredentials())
            co_await auth.authenticate(auth.username, auth.password, AuthenticateFlags{.silent = true});
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("GameSelection.approveAndRefresh"));
    }
}

} // namespace tarvo
