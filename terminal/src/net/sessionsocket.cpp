/*
 * Holds the single process-wide socket.io client in a static pointer. Creation refuses a second
 * client, disposal clears the pointer before tearing the client down, and the other functions
 * reach it through sessionSocket or hasSessionSocket. Token changes flow through updateToken,
 * which refreshes the Cookie header and auth data for later connections. Reauthentication also
 * reconnects at once and announces the new socket id.
 */
#include "net/sessionsocket.h"

#include "net/backendorigin.h"
#include "core/error.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "net/httpoverrides.h"
#include "net/livebetsocketservice.h"
#include "net/sessiontoken.h"

#include <QCoreApplication>
#include <QPointer>

namespace tarvo {

namespace {

socketio::Client *&current()
{
    static socketio::Client *socket = nullptr;
    return socket;
}

QJsonObject authData(const QString &token) { return QJsonObject{{QStringLiteral("token"), token}}; }

QByteArray cookieHeader(const QString &token) { return QByteArrayLiteral("token=") + token.toUtf8(); }

} // namespace

socketio::Client &createSessionSocket(const QString &token)
{
    if (current())
        throw Error(QStringLiteral("The session socket exists already"));
    socketio::Options options;
    options.origin = QUrl(backendOrigin());
    // The token travels both as a handshake cookie and as CONNECT auth data; setSessionSocketToken
    // keeps the two in step.
    options.extraHeaders.insert(QByteArrayLiteral("Cookie"), cookieHeader(token));
    options.auth = authData(token);
    options.autoConnect = true;
    // sslConfiguration blocks until settings still being read beside are in, when
    // MyHttpOverrides::settled has not completed yet.
    options.ssl = MyHttpOverrides::sslConfiguration();
    // Owned by the application object too, so a socket still waiting for deleteLater at exit is freed.
    current() = new socketio::Client(options, QCoreApplication::instance());
    LiveBetSocketService::setSender([](const QString &event, const QJsonObject &payload) {
        // Looks up the socket on every send rather than capturing it, so a send after disposal
        // finds null and does nothing.
        if (current())
            current()->emit(event, QJsonArray{payload});
    });
    return *current();
}

socketio::Client &sessionSocket()
{
    if (!current())
        throw Error(QStringLiteral("There is no session socket"));
    return *current();
}

bool hasSessionSocket() { return current() != nullptr; }

void disposeSessionSocket()
{
    // Cleared first, so any code run during dispose already sees no session socket.
    socketio::Client *socket = std::exchange(current(), nullptr);
    if (!socket)
        return;
    LiveBetSocketService::setSender({});
    socket->dispose();
    // Later: this may run inside one of the socket's own callbacks.
    socket->deleteLater();
}

void setSessionSocketToken(const QString &token)
{
    socketio::Client &socket = sessionSocket();
    socket.setExtraHeader(QByteArrayLiteral("Cookie"), cookieHeader(token));
    socket.setAuth(authData(token));
}

void reauthenticateSessionSocket(QString &holderToken, const QString &token, const std::function<void()> &beforeStore)
{
    if (hasSessionSocket()) {
        socketio::Client &socket = sessionSocket();
        socket.setAuth(authData(token));
        socket.disconnect();
        // The QPointer guards against the socket being deleted before it connects again.
        socket.once(QStringLiteral("connect"), [socket = QPointer<socketio::Client>(&socket)](const QJsonArray &) {
            if (!socket)
                return;
            const auto &userid = session().userid;
            socket->emit(QStringLiteral("socketChanged"),
                         QJsonArray{QJsonObject{{QStringLiteral("userId"), userid ? QJsonValue(*userid) : QJsonValue()},
                                                {QStringLiteral("newSocket"), socket->id()}}});
        });
        socket.connect();
    }
    if (beforeStore)
        beforeStore();
    // Runs whether or not a socket exists, so the holder and the stored token change either way.
    updateToken(holderToken, token);
}

QCoro::Task<> refreshAndReauthenticateSessionSocket(QString &holderToken, std::function<void()> beforeStore,
                                                    TokenRefresh refresh)
{
    co_await refresh();
    reauthenticateSessionSocket(holderToken, DioClient::instance().sessionToken(), beforeStore);
}

} // namespace tarvo
