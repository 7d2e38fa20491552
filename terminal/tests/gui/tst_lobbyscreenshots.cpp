/*
 * Grabs the running app at each size from the screenshot size table and checks each grab before
 * saving it. It takes three shots in order: the login screen with typed credentials, then the
 * lobby page pushed after the auth, balance and deposit cubits are filled, then the withdrawal
 * dialog opened over that lobby. The app is pointed at a local address with no server behind it.
 */
#include "app/ui/myapp.h"
#include "widgets/navigator.h"
#include "apphost.h"
#include "core/registry.h"
#include "screenshots.h"
#include "account/authcubit.h"
#include "account/balancecubit.h"
#include "account/depositblinkingcubit.h"
#include "lobby/ui/gameselection.h"
#include "lobby/ui/loginscreen.h"
#include "lobby/ui/withdrawaldialog.h"

#include <QLineEdit>
#include <QTcpServer>
#include <QtTest>

using namespace tarvo;

// Writes screenshots of the login screen, the lobby with a pending notice and the withdrawal
// dialog into build/screenshots/ for a look by eye.
class TestLobbyScreenshots : public QObject {
    Q_OBJECT
    test::TempUserFolders folders_;
    QString origin_;

    void save(QWidget *widget, const QString &name)
    {
        // The grab must be non-null and exactly the widget's size, or the saved file would not
        // match the size in its name.
        const QImage shot = widget->grab().toImage();
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), widget->size());
        // A finished screen is not one flat colour.
        QSet<QRgb> colours;
        // The loops sample a sparse grid rather than every pixel: a 1366 by 768 grab gives 34
        // columns by 21 rows, 714 samples, of which more than 50 must differ.
        for (int y = 0; y < shot.height(); y += 37)
            for (int x = 0; x < shot.width(); x += 41)
                colours.insert(shot.pixel(x, y));
        QVERIFY(colours.size() > 50);
        QVERIFY(shot.save(test::screenshotPath(name, widget->size())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Nothing answers here: the screens show their own state only.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // Only the port number is kept; closing the probe leaves that port with no listener.
        origin_ = QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
    }

    void screens_data() { test::addScreenshotSizes(); }
    void screens()
    {
        QFETCH(QSize, size);
        auto app = test::showApp(origin_, QString(), size.width(), size.height());
        QVERIFY(app);

        auto *login = app->findChild<LoginScreen *>();
        login->userField()->setText(QStringLiteral("1001"));
        login->passwordField()->setText(QStringLiteral("password"));
        login->finishIntro();
        QTest::qWait(400); // the glows and the spark move a little
        save(app.get(), QStringLiteral("login"));

        // The cubits are filled before the lobby page is pushed, and the check below requires a
        // non-empty notice before the lobby is saved.
        lookup<AuthCubit>().username = QStringLiteral("TA1001");
        lookup<BalanceCubit>().updateBalance(12500.75);
        lookup<DepositBlinkingCubit>().updateDeposit(QStringLiteral("41"), 1500.5);
        app->navigator()->push(new GameSelection);
        auto *lobby = qobject_cast<GameSelection *>(app->navigator()->top());
        QTest::qWait(50);
        QVERIFY(!lobby->noticeText().isEmpty());
        save(app.get(), QStringLiteral("lobby"));

        // The dialog opens over the lobby and the whole app is grabbed, so the shot shows both.
        lobby->showWithdrawalDialog(QStringLiteral("agent"));
        lobby->withdrawalDialog()->amountField()->setText(QStringLiteral("500"));
        QTest::qWait(50);
        save(app.get(), QStringLiteral("withdrawal"));
    }
};

QTEST_MAIN(TestLobbyScreenshots)
#include "tst_lobbyscreenshots.moc"
