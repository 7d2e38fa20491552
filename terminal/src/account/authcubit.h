#pragma once

#include "core/cubit.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <variant>

namespace tarvo {

class BalanceCubit;
class DioClient;
namespace socketio {
class Client;
}

struct AuthInitial {};
struct AuthLoading {};
struct AuthSuccess {};
struct AuthFailure {
    QString message;
};
using AuthState = std::variant<AuthInitial, AuthLoading, AuthSuccess, AuthFailure>;

struct AuthenticateFlags {
    bool silent = false; // only the session values change; no state is emitted
};

// The sign-in: accepts retailers only, records the session values, re-authenticates the session
// socket and stores the new token.
class AuthCubit : public Cubit<AuthState> {
public:
    static inline const QString kUserNotFound = QStringLiteral("User Not Found");
    static inline const QString kNetworkError = QStringLiteral("Network Error");
    static inline const QString kUnexpectedError = QStringLiteral("Unexpected error occurred");

    AuthCubit(BalanceCubit &balanceCubit, DioClient &httpClient);

    // `username` carries its "TA" prefix.
    QCoro::Task<> authenticate(QString username, QString password, AuthenticateFlags flags = {});
    QCoro::Task<> refreshAuthToken();
    // The silent sign-in with the last credentials, which reads the balance again; nothing without
    // credentials. Used after a call that may have moved money without a readable answer. When it
    // gets no answer either (the backend is away), it is made again when the session socket next
    // connects, until one succeeds.
    QCoro::Task<> refreshBalance();
    void updateToken(const QString &newToken);

    // The credentials of the last successful sign-in, for the silent one.
    bool hasCredentials() const { return !username.isEmpty(); }

    DioClient &httpClient;
    BalanceCubit &balanceCubit;
    QString token;
    QString username;
    QString password; // kept in memory only

private:
    // True when the reply was read (accepted or declined); false when there was none to read.
    QCoro::Task<bool> signIn(QString username, QString password, AuthenticateFlags flags);
    void oweBalanceRefresh();
    void settleBalanceRefresh();

    // The session socket's one-time "connect" handler that makes an owed balance refresh.
    QPointer<socketio::Client> owedOn_;
    quint64 owedHandler_ = 0;
};

} // namespace tarvo
