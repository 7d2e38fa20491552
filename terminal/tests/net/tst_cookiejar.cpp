/*
 * Checks the cookie jar against the rules the client relies on: which stored cookies go with a
 * request, judged by host, domain, path, expiry and the Secure flag, and how a later cookie of the
 * same name replaces or deletes an earlier one. Each case parses a Set-Cookie header as if it came
 * back from one address and stores it in a fresh jar with that address. It then asks the jar what
 * it would send to another address, or what value it holds under a name.
 */
#include "net/cookiejar.h"

#include <QNetworkCookie>
#include <QTest>
#include <QUrl>

using namespace tarvo;

class TestCookieJar : public QObject {
    Q_OBJECT
private:
    // Parses the header text into cookies and hands them to the jar with the address they came
    // from. The jar needs that address to fill in a missing domain or path, and to refuse a
    // foreign Domain or a Secure cookie set over plain http.
    static void setFrom(CookieJar &jar, const QString &url, const QByteArray &setCookie)
    {
        jar.setCookiesFromUrl(QNetworkCookie::parseCookies(setCookie), QUrl(url));
    }

private Q_SLOTS:
    // A cookie set by `from` with `setCookie`; is it sent with a request to `to`?
    void sentTo_data()
    {
        // Each row is one cookie and one request; sent tells whether the jar offers any cookie at
        // all for the request address.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QByteArray>("setCookie");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("sent");

        const QString api = QStringLiteral("https://127.0.0.1:8443/api/auth/login");
        QTest::newRow("same host") << api << QByteArray("accessToken=a; Path=/") << "https://127.0.0.1:8443/api/game/x"
                                   << true;
        QTest::newRow("other host") << api << QByteArray("accessToken=a; Path=/") << "https://127.0.0.2:8443/api/x"
                                    << false;
        // Without a Domain attribute the cookie is host-only, so a subdomain gets nothing; the
        // next row shows a Domain attribute widening it to subdomains.
        QTest::newRow("host-only not to subdomain") << "https://example.com/api/auth/login"
                                                    << QByteArray("accessToken=a; Path=/")
                                                    << "https://sub.example.com/api/x" << false;
        QTest::newRow("domain cookie to subdomain") << "https://example.com/api/auth/login"
                                                    << QByteArray("accessToken=a; Domain=example.com; Path=/")
                                                    << "https://sub.example.com/api/x" << true;
        // A Domain that the setting host does not belong to makes the jar refuse the cookie, so
        // even a request to that domain carries nothing.
        QTest::newRow("foreign domain refused") << "https://example.com/api/auth/login"
                                                << QByteArray("accessToken=a; Domain=other.org; Path=/")
                                                << "https://other.org/api/x" << false;
        QTest::newRow("path below") << api << QByteArray("refreshToken=r; Path=/api/auth")
                                    << "https://127.0.0.1:8443/api/auth/refresh-token" << true;
        QTest::newRow("path elsewhere") << api << QByteArray("refreshToken=r; Path=/api/auth")
                                        << "https://127.0.0.1:8443/api/game/confirmBet" << false;
        // A path matches only at a slash boundary: /api/authx shares the letters of /api/auth but
        // is not below it.
        QTest::newRow("path prefix is not a parent") << api << QByteArray("refreshToken=r; Path=/api/auth")
                                                     << "https://127.0.0.1:8443/api/authx" << false;
        // With no Path the cookie takes the folder of the setting address, /api/auth here. So
        // refresh-token, which is under it, gets the cookie, and /api/game, which is beside it,
        // does not.
        QTest::newRow("default path is the folder") << api << QByteArray("x=1")
                                                    << "https://127.0.0.1:8443/api/auth/refresh-token" << true;
        QTest::newRow("default path not above the folder") << api << QByteArray("x=1")
                                                           << "https://127.0.0.1:8443/api/game" << false;
        // Max-Age=0 and an Expires date in the past both make the cookie dead on arrival, so it is
        // never offered.
        QTest::newRow("expired on arrival") << api << QByteArray("accessToken=a; Path=/; Max-Age=0")
                                            << "https://127.0.0.1:8443/" << false;
        QTest::newRow("expired by date") << api
                                         << QByteArray("accessToken=a; Path=/; Expires=Wed, 21 Oct 2015 07:28:00 GMT")
                                         << "https://127.0.0.1:8443/" << false;
        QTest::newRow("Secure over https") << api << QByteArray("accessToken=a; Path=/; Secure; HttpOnly")
                                           << "https://127.0.0.1:8443/api/x" << true;
        QTest::newRow("Secure not over http") << api << QByteArray("accessToken=a; Path=/; Secure")
                                              << "http://127.0.0.1:8443/api/x" << false;
        // A Secure cookie that arrives over http is refused outright, so even a later https
        // request finds nothing.
        QTest::newRow("Secure not set by http") << "http://127.0.0.1:8443/api/auth/login"
                                                << QByteArray("accessToken=a; Path=/; Secure")
                                                << "https://127.0.0.1:8443/api/x" << false;
    }

    void sentTo()
    {
        QFETCH(QString, from);
        QFETCH(QByteArray, setCookie);
        QFETCH(QString, to);
        QFETCH(bool, sent);

        CookieJar jar;
        setFrom(jar, from, setCookie);
        // Only emptiness is checked, since each row stores at most one cookie.
        QCOMPARE(!jar.cookiesForUrl(QUrl(to)).isEmpty(), sent);
    }

    void laterCookieReplacesEarlier()
    {
        CookieJar jar;
        const QString origin = QStringLiteral("https://127.0.0.1:8443/");
        // Same name, domain and path: the second cookie replaces the first instead of being added
        // beside it, so exactly one remains.
        setFrom(jar, origin + "api/auth/login", "accessToken=first; Path=/; Max-Age=900");
        setFrom(jar, origin + "api/auth/refresh-token", "accessToken=second; Path=/; Max-Age=900");
        QCOMPARE(jar.value(QUrl(origin), QStringLiteral("accessToken")), QStringLiteral("second"));
        QCOMPARE(jar.allCookies().size(), 1);
    }

    void expiringCookieDeletesTheStoredOne()
    {
        CookieJar jar;
        const QString origin = QStringLiteral("https://127.0.0.1:8443/");
        setFrom(jar, origin + "api/auth/login", "accessToken=first; Path=/");
        // An empty value with Max-Age=0 from the same origin removes the stored cookie, after
        // which value gives an empty string.
        setFrom(jar, origin + "api/auth/logout", "accessToken=; Path=/; Max-Age=0");
        QCOMPARE(jar.value(QUrl(origin), QStringLiteral("accessToken")), QString());
        QVERIFY(jar.allCookies().isEmpty());
    }

    void valueOfAMissingCookieIsEmpty()
    {
        CookieJar jar;
        const QUrl origin(QStringLiteral("https://127.0.0.1:8443/"));
        QVERIFY(jar.value(origin, QStringLiteral("accessToken")).isEmpty());
        // accessToken stays empty when the jar holds only a cookie of another name, whose path
        // /api/auth does not cover the root either.
        setFrom(jar, origin.toString() + "api/auth/login", "refreshToken=r; Path=/api/auth");
        QVERIFY(jar.value(origin, QStringLiteral("accessToken")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCookieJar)
#include "tst_cookiejar.moc"
