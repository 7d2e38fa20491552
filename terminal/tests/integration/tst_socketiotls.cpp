// The client over wss against the reference backend, whose certificate comes from its own CA.
#include "net/httpoverrides.h"
#include "net/socketio/client.h"
#include "testbackend.h"

#include <QSslConfiguration>
#include <QTest>

using tarvo::socketio::Client;
using tarvo::socketio::Options;

class TestSocketIoTls : public QObject {
    Q_OBJECT

    tarvo::test::TestBackend backend;

    Options options(const QSslConfiguration &ssl) const
    {
        Options o;
        o.origin = QUrl(backend.origin());
        // The client is told not to connect on construction, so each test can attach its handlers
        // before calling connect().
        o.autoConnect = false;
        // Short reconnection delays, 50 ms rising to at most 100 ms, let a failing handshake be
        // retried several times within the QTRY timeout.
        o.reconnectionDelayMs = 50;
        o.reconnectionDelayMaxMs = 100;
        o.ssl = ssl;
        return o;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(backend.start(), qPrintable(backend.error())); }
    void cleanupTestCase() { backend.stop(); }

    void connectsWithTheBackendsCa()
    {
        // The backend must serve https, or the TLS path would not be exercised at all.
        QVERIFY(backend.origin().startsWith(QLatin1String("https://")));
        // The overrides are given the backend's own CA file, and the SSL configuration built from
        // it is passed to the client, so the handshake can verify the backend's certificate.
        tarvo::MyHttpOverrides::install(backend.caFile());
        Client client(options(tarvo::MyHttpOverrides::sslConfiguration()));
        int connects = 0;
        client.on(QStringLiteral("connect"), [&](const QJsonArray &) { ++connects; });
        client.connect();
        QTRY_COMPARE(connects, 1);
        QVERIFY(!client.id().isEmpty());
    }

    // An unknown issuer fails the handshake: reported as an error and retried, never ignored.
    void refusesAnUnknownIssuer()
    {
        // Only the system CAs are trusted and peer verification is required, so the backend's
        // certificate, issued by its own CA, cannot be verified.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(QSslConfiguration::systemCaCertificates());
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        Client client(options(ssl));
        int connects = 0;
        QStringList errors;
        client.on(QStringLiteral("connect"), [&](const QJsonArray &) { ++connects; });
        client.onManager(QStringLiteral("error"), [&](const QJsonArray &a) {
            errors.append(a.first().toObject().value(QLatin1String("message")).toString());
        });
        client.connect();
        // Two or more manager errors show that a failed handshake led to a further attempt.
        QTRY_VERIFY(errors.size() >= 2);
        QCOMPARE(connects, 0);
        // The client is still active after the failures, so it keeps retrying rather than
        // stopping.
        QVERIFY(client.active());
    }
};

QTEST_GUILESS_MAIN(TestSocketIoTls)
#include "tst_socketiotls.moc"
