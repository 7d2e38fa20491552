#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace tarvo {

// The HTTP client's in-memory cookie jar: cookies per host and path as the server sets them,
// expired ones dropped, Secure ones only set by and sent over HTTPS.
class CookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    // The value of the first cookie named `name` that a request to `url` would carry; empty if none.
    QString value(const QUrl &url, const QString &name) const;

    using QNetworkCookieJar::allCookies;
    // Forgets every cookie (a fresh session).
    void clear() { setAllCookies({}); }

protected:
    bool validateCookie(const QNetworkCookie &cookie, const QUrl &url) const override;
};

} // namespace tarvo
