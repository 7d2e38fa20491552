#pragma once

#include "net/httpretry.h"
#include "net/socketio/client.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace tarvo {

// The one process-wide session socket, created by the app root with the saved token:
// the backend origin, websocket only, "Cookie: token=…" on the handshake, {"token": …} as
// authentication data, the client's default reconnection, the installed TLS settings.
// Creating it also routes LiveBetSocketService through it. Throws Error when one exists.
socketio::Client &createSessionSocket(const QString &token);
// Throws Error when there is none (not created yet, or disposed).
socketio::Client &sessionSocket();
bool hasSessionSocket();
// Disconnects, drops every handler and forgets the socket.
void disposeSessionSocket();

// The token used by every later (re)connection: the Cookie header and the authentication data.
void setSessionSocketToken(const QString &token);

// Re-authenticates the session socket with `token` (read from the cookie jar after a sign-in):
// new authentication data, disconnect, a one-time "connect" handler that sends
// "socketChanged" {"userId", "newSocket"}, connect again without waiting, then
// `beforeStore` (the caller's own step), then updateToken(holderToken, token).
// Without a session socket only `beforeStore` and updateToken run.
void reauthenticateSessionSocket(QString &holderToken, const QString &token,
                                 const std::function<void()> &beforeStore);

// The same after a server "error" 401: `refresh` first, then the token from the cookie jar.
// `holderToken` must outlive the task (the holders are registry containers).
QCoro::Task<> refreshAndReauthenticateSessionSocket(QString &holderToken, std::function<void()> beforeStore,
                                                    TokenRefresh refresh = RefreshToken::refreshAuthToken);

} // namespace tarvo
