#pragma once

#include "core/cubit.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <variant>

namespace tarvo {

class BalanceCubit;
class DioClient;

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
    // credentials. Used after a call that may have moved money without a readable answer.
    QCoro::Task<> refreshBalance();
    void updateToken(const QString &newToken);

    // The credentials of the last successful sign-in, for the silent one.
    bool hasCredentials() const { return !username.isEmpty(); }

    DioClient &httpClient;
    BalanceCubit &balanceCubit;
    QString token;
    QString username;
    QString password; // kept in memory only
};

} // namespace tarvo
