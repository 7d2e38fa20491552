/*
 * Runs the lobby's backend calls as coroutines over DioClient and hands the replies to the
 * lobbyreplies readers. The flows that update containers keep a weak registry handle taken before
 * the request and check it after the request returns. Failures are logged with a fixed place name.
 * The withdrawal and the transfer approval use outcomeUnknown to tell a definite refusal from an
 * open outcome. Success, or an open outcome, triggers the silent sign-in that reloads the balance.
 */
#include "lobby/lobbyflows.h"

#include "account/authcubit.h"
#include "account/depositblinkingcubit.h"
#include "core/detached.h"
#include "core/errorlog.h"
#include "core/registry.h"
#include "lobby/lobbyreplies.h"
#include "net/dioclient.h"
#include "net/httpexception.h"
#include "net/requestkey.h"
#include "round/roundqueries.h"
#include "round/winningnumbercubit.h"

#include <QJsonObject>

namespace tarvo {

namespace {

const QString kPendingPath = QStringLiteral("/api/userBalance/getPendingWithdrawals");
const QString kParentAgentPath = QStringLiteral("/api/userbalance/getParentAgent");
const QString kWithdrawalPath = QStringLiteral("/api/userBalance/requestWithdrawal");
const QString kApprovePath = QStringLiteral("/api/userBalance/approveTransaction/");

// A failure after which money may have moved: no answer at all, or no readable envelope.
bool outcomeUnknown(const std::exception_ptr &failure)
{
    // An HTTP error with a status and an object body is a definite answer. Status 0, any other
    // body, or any other exception type leaves the outcome open.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpException &e) {
        return e.status() == 0 || !e.body().isObject();
    } catch (...) {
        return true;
    }
}

// The silent sign-in with the last credentials: it reads the balance again.
QCoro::Task<> refreshBalance(const std::weak_ptr<AuthCubit> &alive)
{
    // The cubit may be gone when the refresh starts; then no sign-in happens.
    if (alive.expired())
        co_return;
    QCoro::Task<> signIn = alive.lock()->refreshBalance();
    co_await std::move(signIn);
}

void logUnreadable(const UnreadableReply &unreadable, const char *where)
{
    logError(QStringLiteral("Unreadable reply: ") + unreadable.reason, QLatin1String(where));
}

// Built outside the coroutines: GCC 12 miscompiles string literals in their braced lists.
QJsonObject withdrawalBody(double amount, const QString &password)
{
    return withNewRequestKey(QJsonObject{{QStringLiteral("amount"), amount}, {QStringLiteral("password"), password}});
}

QJsonObject approvalBody() { return QJsonObject{{QStringLiteral("status"), true}}; }

template <class G>
void startGameFeeds()
{
    // A socket failure is logged and does not keep the last-results fetch from starting.
    try {
        lookup<WinningNumberCubit<G>>().initializeWinnerSocket();
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("GameSelection.initializeWinnerSocket"));
    }
    // The fetch is handed to runDetached rather than awaited here.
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
    // After the request, the reference above is used only if this handle shows the cubit still
    // exists.
    const std::weak_ptr<DepositBlinkingCubit> alive = Registry::current().weak<DepositBlinkingCubit>();
    QJsonValue reply;
    try {
        QCoro::Task<QJsonValue> pending = DioClient::instance().get(kPendingPath);
        reply = co_await std::move(pending);
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("GameSelection.callWithdrawalApis"));
        co_return;
    }
    if (alive.expired())
        co_return;
    const auto read = readPendingReply(reply);
    // A positive amount shows the notice and an amount of zero or less clears it. A Declined reply
    // changes nothing and is not logged.
    if (const auto *transfer = std::get_if<PendingTransfer>(&read)) {
        if (transfer->amount > 0)
            deposit.updateDeposit(transfer->transactionId, transfer->amount);
        else
            deposit.clearDeposit();
    } else if (const auto *unreadable = std::get_if<UnreadableReply>(&read)) {
        logUnreadable(*unreadable, "GameSelection.callWithdrawalApis");
    }
}

QCoro::Task<> LobbyFlows::hitBeforeWithdrawl()
{
    try {
        co_await DioClient::instance().get(kParentAgentPath);
    } catch (...) {
        // The reply and its failure are of no use here.
    }
}

QCoro::Task<LobbyFlows::AgentLookup> LobbyFlows::lookupParentAgent()
{
    AgentLookup result;
    QJsonValue reply;
    try {
        QCoro::Task<QJsonValue> pending = DioClient::instance().get(kParentAgentPath);
        reply = co_await std::move(pending);
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("GameSelection.handleWithdrawal"));
        result.failure = kAgentError;
        co_return result;
    }
    // A network failure and an unreadable reply both give kAgentError; only a Declined reply gives
    // kAgentFailed.
    const auto read = readParentAgentReply(reply);
    if (const auto *agent = std::get_if<ParentAgent>(&read)) {
        result.role = agent->role;
    } else if (const auto *unreadable = std::get_if<UnreadableReply>(&read)) {
        logUnreadable(*unreadable, "GameSelection.handleWithdrawal");
        result.failure = kAgentError;
    } else {
        result.failure = kAgentFailed;
    }
    co_return result;
}

QCoro::Task<LobbyFlows::WithdrawalResult> LobbyFlows::requestWithdrawal(QString password, double amount)
{
    // Taken before the request, so the later balance refresh can tell whether AuthCubit still
    // exists.
    const std::weak_ptr<AuthCubit> auth = Registry::current().weak<AuthCubit>();
    using Outcome = WithdrawalResult::Outcome;
    WithdrawalResult result;
    std::optional<QJsonValue> reply;
    try {
        QCoro::Task<QJsonValue> pending = DioClient::instance().post(kWithdrawalPath, withdrawalBody(amount, password));
        reply = co_await std::move(pending);
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("GameSelection.submitWithdrawal"));
        // kNetworkError is kept only for a definite HTTP error. For an open outcome, the text is
        // replaced below with kOutcomeUnknown.
        result.outcome = outcomeUnknown(std::current_exception()) ? Outcome::Unknown : Outcome::Refused;
        result.failure = kNetworkError;
    }
    if (reply) {
        const auto read = readAcceptanceReply(*reply);
        if (std::holds_alternative<Accepted>(read)) {
            result.outcome = Outcome::Accepted;
        } else if (const auto *refusal = std::get_if<Declined>(&read)) {
            result.outcome = Outcome::Refused;
            // A refusal without a string message falls back to kRequestFailed.
            result.failure = refusal->message.isEmpty() ? kRequestFailed : refusal->message;
        } else {
            logUnreadable(std::get<UnreadableReply>(read), "GameSelection.submitWithdrawal");
            result.outcome = Outcome::Unknown;
        }
    }
    // Example: a failure with status 0 gives Unknown, the kOutcomeUnknown text and a balance
    // refresh. An HTTP error with a status and an object body gives Refused, kNetworkError and no
    // refresh.
    if (result.outcome == Outcome::Unknown)
        result.failure = kOutcomeUnknown;
    // Accepted or perhaps accepted: the balance the backend now holds is shown.
    if (result.outcome != Outcome::Refused) {
        QCoro::Task<> refresh = refreshBalance(auth);
        co_await std::move(refresh);
    }
    co_return result;
}

QCoro::Task<> LobbyFlows::approveAndRefresh()
{
    DepositBlinkingCubit &deposit = lookup<DepositBlinkingCubit>();
    const std::weak_ptr<AuthCubit> auth = Registry::current().weak<AuthCubit>();
    // The id is read before the request and appended to kApprovePath, which ends in a slash.
    const QString transactionId = deposit.state().transactionId;
    bool refresh = false;
    bool checkAgain = false;
    std::optional<QJsonValue> reply;
    try {
        QCoro::Task<QJsonValue> pending = DioClient::instance().post(kApprovePath + transactionId, approvalBody());
        reply = co_await std::move(pending);
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("GameSelection.approveAndRefresh"));
        // A definite HTTP error leaves the notice, the balance and the pending check alone. An
        // open outcome asks for both the refresh and the check.
        refresh = checkAgain = outcomeUnknown(std::current_exception());
    }
    // Once AuthCubit is gone nothing more is done, not even clearing the notice.
    if (auth.expired())
        co_return;
    if (reply) {
        const auto read = readAcceptanceReply(*reply);
        // A Declined reply matches neither branch: the notice stays and nothing is refreshed or
        // logged.
        if (std::holds_alternative<Accepted>(read)) {
            deposit.clearDeposit();
            refresh = true;
        } else if (const auto *unreadable = std::get_if<UnreadableReply>(&read)) {
            logUnreadable(*unreadable, "GameSelection.approveAndRefresh");
            refresh = checkAgain = true;
        }
    }
    // The refresh runs before the re-check; the handle is tested again because the refresh itself
    // awaited.
    if (refresh) {
        QCoro::Task<> signIn = refreshBalance(auth);
        co_await std::move(signIn);
    }
    if (checkAgain && !auth.expired()) {
        QCoro::Task<> check = callWithdrawalApis();
        co_await std::move(check);
    }
}

} // namespace tarvo
