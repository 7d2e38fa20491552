#include "net/backendorigin.h"
#include "app/config.h"
#include "app/ui/myapp.h"
#include "widgets/navigator.h"
#include "apphost.h"
#include "net/dioclient.h"
#include "net/preferences.h"
#include "net/sessionsocket.h"
#include "retailersession.h"
#include "testbackend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace tarvo;

namespace {
const QString kUser = QStringLiteral("TA3003");
const QString kPassword = QStringLiteral("root-pass-3");
constexpr int kWaitMs = 15000;
} // namespace

// The app root's socket set-up: the saved token on the socket, settling with or without a backend.
class TestMyAppSocket : public QObject {
    Q_OBJECT
    test::TempUserFolders folders_;
    test::TestBackend backend_;

    QJsonArray sockets() { return backend_.hookData(QStringLiteral("/test/sockets")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(test::startWithRetailer(backend_, kUser, kPassword, 1000), qPrintable(backend_.error()));
    }

    void init() { setBackendOrigin(backend_.origin()); }

    void savedTokenOpensTheSessionSocket()
    {
        // A token saved by an earlier run; this run's cookie jar is empty.
        test::signInRetailer(kUser, kPassword);
        Preferences::instance().setString(QStringLiteral("token"), DioClient::instance().sessionToken());
        DioClient::instance().cookieJar().clear();

        auto root = std::make_unique<MyApp>();
        root->show();
        QCOMPARE(root->navigator()->depth(), 1); // the home page, from the first frame
        QTRY_VERIFY_WITH_TIMEOUT(root->appState().initialized, kWaitMs);
        QVERIFY(sessionSocket().connected());
        QTRY_COMPARE_WITH_TIMEOUT(sockets().size(), 1, kWaitMs);
        const QJsonObject seen = sockets().first().toObject();
        QCOMPARE(seen.value("socketId").toString(), sessionSocket().id());
        QCOMPARE(seen.value("auth").toObject(), (QJsonObject{{"present", true}, {"valid", true}}));
        QCOMPARE(seen.value("cookie").toObject(), (QJsonObject{{"present", true}, {"valid", true}}));

        root.reset(); // tear-down disposes the socket
        QVERIFY(!hasSessionSocket());
        QTRY_VERIFY_WITH_TIMEOUT(sockets().isEmpty(), kWaitMs);
    }

    void noSavedTokenStillConnects()
    {
        Preferences::instance().clear();
        MyApp root;
        root.show();
        QTRY_VERIFY_WITH_TIMEOUT(root.appState().initialized, kWaitMs);
        QCOMPARE(sessionSocket().options().extraHeaders.value("Cookie"), QByteArray("token="));
        QCOMPARE(sessionSocket().options().auth, (QJsonObject{{"token", ""}}));
    }

    void backendDownSettlesAfterTheConnectError()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        setBackendOrigin(QStringLiteral("https://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close(); // the port now refuses connections

        MyApp root;
        QSignalSpy changed(&root, &MyApp::stateChanged);
        root.show();
        QCOMPARE(root.navigator()->depth(), 1);
        QVERIFY(!root.appState().initialized);
        // Settled by the connect error, well before the wait would have done it.
        QTRY_VERIFY_WITH_TIMEOUT(root.appState().initialized, MyApp::kSettleWaitMs / 2);
        QVERIFY(changed.count() >= 1);
    }

    // A server that accepts and never answers: only the 5-second wait settles the root; a root
    // torn down before then is left unchanged.
    void silentBackendSettlesAfterTheWaitUnlessTornDown()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        setBackendOrigin(QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort()));

        MyApp early;
        QSignalSpy earlyChanged(&early, &MyApp::stateChanged);
        early.show();
        early.tearDown();
        QVERIFY(early.appState().disposed);
        QVERIFY(!hasSessionSocket());

        MyApp root;
        QSignalSpy changed(&root, &MyApp::stateChanged);
        root.show();
        QTest::qWait(MyApp::kSettleWaitMs / 2);
        QVERIFY(!root.appState().initialized);
        QTRY_VERIFY_WITH_TIMEOUT(root.appState().initialized, MyApp::kSettleWaitMs + 1000);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(earlyChanged.count(), 0);
        QVERIFY(!early.appState().initialized);
    }
};

QTEST_MAIN(TestMyAppSocket)
#include "tst_myappsocket.moc"
