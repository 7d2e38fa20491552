/*
 * Sets the caller's token field first, then rewrites persistent state; each preferences step has
 * its own try, so one failure is logged without skipping the next.
 */
#include "net/sessiontoken.h"

#include "core/errorlog.h"
#include "net/preferences.h"
#include "net/sessionsocket.h"

namespace tarvo {

void updateToken(QString &holderToken, const QString &token)
{
    holderToken = token;
    try {
        // Clearing drops every other stored preference too, not only the old token.
        Preferences::instance().clear();
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("updateToken: clearing the preferences"));
    }
    try {
        Preferences::instance().setString(QStringLiteral("token"), token);
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("updateToken: saving the token"));
    }
    if (hasSessionSocket())
        setSessionSocketToken(token);
}

} // namespace tarvo
