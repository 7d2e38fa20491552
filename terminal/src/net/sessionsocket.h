#pragma once

#include "net/socketio/client.h"

#include <QCoro/QCoroTask>

namespace tarvo {

// The one process-wide session socket, created by the app root with the saved token.
socketio::Client &sessionSocket();
bool hasSessionSocket();
socketio::Client &createSessionSocket(const QString &token);
void disposeSessionSocket();

} // namespace tarvo
