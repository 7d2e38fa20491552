#include "net/cookiejar.h"

#include <QNetworkCookie>
#include <QUrl>

namespace tarvo {

QString CookieJar::value(const QUrl &url, const QString &name) const
{
    const QByteArray wanted = name.toUtf8();
    for (const QNetworkCookie &cookie : cookiesForUrl(url)) {
        if (cookie.name() == wanted)
            return QString::fromUtf8(cookie.value());
    }
    return {};
}

bool CookieJar::validateCookie(const QNetworkCookie &cookie, const QUrl &url) const
{
    // A page reached without TLS must not plant cookies meant for TLS only.
    if (cookie.isSecure() && url.scheme() != QLatin1String("https"))
        return false;
    return QNetworkCookieJar::validateCookie(cookie, url);
}

} // namespace tarvo
