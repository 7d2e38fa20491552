#pragma once

#include <QString>

namespace tarvo {

// Stores a new session token, for every holder alike (the sign-in and the timer containers):
// sets `holderToken` (the caller's own `token` field), clears the whole preferences store,
// saves the token under "token", and gives the session socket's later connections the
// "Cookie: token=…" header and the {"token": …} authentication data. A failure to clear or
// to save is logged and the remaining steps still run.
void updateToken(QString &holderToken, const QString &token);

} // namespace tarvo
