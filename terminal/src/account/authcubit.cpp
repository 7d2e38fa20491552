#include "account/authcubit.h"

#include "core/errorlog.h"
#include "core/error.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "net/httpexception.h"
#include "net/sessionsocket.h"
#include "net/sessiontoken.h"
#include "account/balancecubit.h"

#include <QJsonObject>

#include <cmath>

namespace tarvo {

namespace {

const QString kLoginPath = QStringLiteral("/api/auth/login");

// "userBalance" comes as a number or as its text.
double parseBalance(const QJsonValue &value)
{
    bool ok = false;
    double balance = 0.0;
    if (value.isDouble()) {
        balance = value.toDouble();
        ok = true;
    } else if (value.isString()) {
        balance = value.toString().trimmed().toDouble(&ok);
    }
    if (!ok || !std::isfinite(balance))
        throw Error(QStringLiteral("The login reply's userBalance is not a number"));
    return balance;
}

int parseUserId(const QJsonValue &value)
{
    const double id = value.toDouble(std::nan(""));
    if (!value.isDouble() || id != std::floor(id) || std::abs(id) > 2147483647.0)
        throw Error(QStringLiteral("The login reply's userId is not an integer"));
    return int(id);
}

// Built outside the coroutine: GCC 12 miscompiles string literals in its braced lists.
QJsonObject loginBody(const QString &username, const QString &password)
{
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

QCoro::Task<> AuthCubit::authenticate(QString username, QString password, AuthenticateFlags flags)
{
    const bool silent = flags.silent;
    if (!silent)
        emit(AuthLoading{});
    try {
        const QJsonObject reply = (co_await httpClient.post(kLoginPath, loginBody(username, password))).toObject();
        const QString newToken = httpClient.sessionToken();

        if (reply.value(QLatin1String("success")) != QJsonValue(true)
            || reply.value(QLatin1String("userRole")) != QJsonValue(QStringLiteral("retailer"))) {
            if (!silent)
                emit(AuthFailure{kUserNotFound});
            co_return;
        }

        // All three are read before any is stored, so a bad reply leaves the session as it was.
        const double balance = parseBalance(reply.value(QLatin1String("userBalance")));
        const int userId = parseUserId(reply.value(QLatin1String("userId")));
        session().balance = balance;
        session().loggedInUsername = reply.value(QLatin1String("username")).toString();
        session().userid = userId;

        reauthenticateSessionSocket(token, newToken, [this] { balanceCubit.updateBalance(session().balance); });

        this->username = username;
        this->password = password;
        if (!silent)
            emit(AuthSuccess{});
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
}

QCoro::Task<> AuthCubit::refreshAuthToken() { co_await RefreshToken::refreshAuthToken(); }

QCoro::Task<> AuthCubit::refreshBalance()
{
    if (!hasCredentials())
        co_return;
    QCoro::Task<> signIn = authenticate(username, password, AuthenticateFlags{.silent = true});
    co_await std::move(signIn);
}

void AuthCubit::updateToken(const QString &newToken) { tarvo::updateToken(token, newToken); }

} // namespace tarvo
