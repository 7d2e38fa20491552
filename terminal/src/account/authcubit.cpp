/*
 * Signs a retailer in through the login endpoint and keeps the session in step with the reply.
 * signIn posts the credentials and reads the whole reply before anything is stored. On acceptance
 * it records the user name and id in the session and re-authenticates the session socket with the
 * old and new tokens, passing a callback that hands the reply's balance to the balance cubit. It
 * then remembers the credentials. Unless the call is silent, it emits loading, success or failure
 * states. refreshBalance repeats the sign-in silently; when no reply could be read, a one-time
 * "connect" handler on the session socket retries it, and a later success removes that handler.
 */
#include "account/authcubit.h"

#include "core/detached.h"
#include "core/errorlog.h"
#include "core/error.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "net/httpexception.h"
#include "net/sessionsocket.h"
#include "net/sessiontoken.h"
#include "account/balancecubit.h"
#include "account/loginreply.h"

#include <QJsonObject>

#include <cmath>

namespace tarvo {

namespace {

const QString kLoginPath = QStringLiteral("/api/auth/login");

// Built outside the coroutine: GCC 12 miscompiles string literals in its braced lists.
QJsonObject loginBody(const QString &username, const QString &password)
{
    // systemId is sent as JSON null while the session has none; device is always "mobile".
    return QJsonObject{
        {QStringLiteral("username"), username},
        {QStringLiteral("password"), password},
        {QStringLiteral("systemId"), session().systemId.isEmpty() ? QJsonValue() : QJsonValue(session().systemId)},
        {QStringLiteral("device"), QStringLiteral("mobile")},
    };
}

} // namespace

AuthCubit::AuthCubit(BalanceCubit &balanceCubit, DioClient &httpClient)
    : Cubit(AuthInitial{}), httpClient(httpClient), balanceCubit(balanceCubit)
{
}

// The answered/unanswered result of signIn is dropped here; only refreshBalance uses it.
QCoro::Task<> AuthCubit::authenticate(QString username, QString password, AuthenticateFlags flags)
{
    QCoro::Task<bool> attempt = signIn(std::move(username), std::move(password), flags);
    co_await std::move(attempt);
}

QCoro::Task<bool> AuthCubit::signIn(QString username, QString password, AuthenticateFlags flags)
{
    // A silent call emits no state at all, yet its failures are still logged below.
    const bool silent = flags.silent;
    if (!silent)
        emit(AuthLoading{});
    try {
        QCoro::Task<QJsonValue> request = httpClient.post(kLoginPath, loginBody(username, password));
        const QJsonValue reply = co_await std::move(request);
        // This is the token the client holds after the reply; it goes with the previous `token` to
        // reauthenticateSessionSocket.
        const QString newToken = httpClient.sessionToken();

        // Read whole before any of it is stored, so a bad reply leaves the session as it was.
        const auto read = readLoginReply(reply);
        // A decline counts as an answer: it returns true, so no retry is owed and the stored
        // credentials stay as they were.
        if (std::holds_alternative<Declined>(read)) {
            if (!silent)
                emit(AuthFailure{kUserNotFound});
            co_return true;
        }
        // The thrown Error lands in the catch-all below, which logs it, shows kUnexpectedError and
        // returns false.
        if (const auto *unreadable = std::get_if<UnreadableReply>(&read))
            throw Error(unreadable->reason);
        const LoginAccepted &accepted = std::get<LoginAccepted>(read);
        session().loggedInUsername = accepted.username;
        session().userid = accepted.userId;

        // The balance is captured by value, so the callback can reach updateFromBackend after this
        // reply is gone.
        reauthenticateSessionSocket(token, newToken,
                                    [this, balance = accepted.balance] { balanceCubit.updateFromBackend(balance); });

        // Credentials are stored only after an accepted reply, so hasCredentials turns true only
        // after the first success.
        this->username = username;
        this->password = password;
        if (!silent)
            emit(AuthSuccess{});
        co_return true;
    } catch (const HttpException &failure) {
        const QString message = failureMessage(failure, kNetworkError);
        // Where the retailer reads a short text instead of the server's, the full one goes to the log.
        if (silent || message == failure.description())
            logException(std::current_exception(), silent ? QStringLiteral("AuthCubit.authenticate (silent)")
                                                          : QStringLiteral("AuthCubit.authenticate"));
        if (!silent)
            emit(AuthFailure{message});
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("AuthCubit.authenticate"));
        if (!silent)
            emit(AuthFailure{kUnexpectedError});
    }
    // Only the catch blocks reach this line: no reply was read, which makes refreshBalance owe
    // another attempt.
    co_return false;
}

QCoro::Task<> AuthCubit::refreshAuthToken() { co_await RefreshToken::refreshAuthToken(); }

QCoro::Task<> AuthCubit::refreshBalance()
{
    if (!hasCredentials())
        co_return;
    // The cubit may be destroyed while the request is awaited, so its lifetime is checked before
    // any member is touched.
    const auto alive = lifetime();
    QCoro::Task<bool> attempt = signIn(username, password, AuthenticateFlags{.silent = true});
    const bool answered = co_await std::move(attempt);
    if (alive.expired())
        co_return;
    if (answered)
        settleBalanceRefresh();
    else
        oweBalanceRefresh();
}

void AuthCubit::oweBalanceRefresh()
{
    if (!hasSessionSocket())
        return;
    socketio::Client &socket = sessionSocket();
    // Only one handler is kept per socket; a different socket gets a fresh one.
    if (owedOn_ == &socket)
        return; // one is already waiting
    owedOn_ = &socket;
    owedHandler_ = socket.once(QStringLiteral("connect"), [this, alive = lifetime()](const QJsonArray &) {
        if (alive.expired())
            return;
        // owedOn_ is cleared before the retry runs, so a retry that fails again can register a new
        // handler.
        owedOn_.clear();
        runDetached(refreshBalance());
    });
}

void AuthCubit::settleBalanceRefresh()
{
    // The QPointer is null once the socket is destroyed; then there is only the pointer to clear.
    if (owedOn_)
        owedOn_->off(owedHandler_);
    owedOn_.clear();
}

void AuthCubit::updateToken(const QString &newToken) { tarvo::updateToken(token, newToken); }

} // namespace tarvo
