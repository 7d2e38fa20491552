#include "app/ui/myapp.h"
#include "app/ui/navigator.h"
#include "apphost.h"
#include "core/registry.h"
#include "session/authcubit.h"
#include "session/balancecubit.h"
#include "session/depositblinkingcubit.h"
#include "session/ui/gameselection.h"
#include "session/ui/loginscreen.h"
#include "session/ui/withdrawaldialog.h"

#include <QDir>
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
    QDir out_;

    void save(QWidget *widget, const QString &name)
    {
        const QImage shot = widget->grab().toImage();
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), widget->size());
        // A finished screen is not one flat colour.
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 37)
            for (int x = 0; x < shot.width(); x += 41)
                colours.insert(shot.pixel(x, y));
        QVERIFY(colours.size() > 50);
        QVERIFY(shot.save(out_.filePath(name)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Nothing answers here: the screens show their own state only.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        origin_ = QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        // TARVO_ASSET_DIR is BUILD/bin/assets.
        out_ = QDir(QStringLiteral(TARVO_ASSET_DIR "/../../screenshots"));
        QVERIFY(out_.mkpath(QStringLiteral(".")));
    }

    void screens_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1366x768") << QSize(1366, 768);
    }
    void screens()
    {
        QFETCH(QSize, size);
        const QString suffix = QStringLiteral("_%1x%2.png").arg(size.width()).arg(size.height());
        auto app = test::showApp(origin_, QString(), size.width(), size.height());
        QVERIFY(app);

        auto *login = app->findChild<LoginScreen *>();
        login->userField()->setText(QStringLiteral("1001"));
        login->passwordField()->setText(QStringLiteral("password"));
        login->finishIntro();
        QTest::qWait(400); // the glows and the spark move a little
        save(app.get(), QStringLiteral("login") + suffix);

        lookup<AuthCubit>().username = QStringLiteral("TA1001");
        lookup<BalanceCubit>().updateBalance(12500.75);
        lookup<DepositBlinkingCubit>().updateDeposit(QStringLiteral("41"), 1500.5);
        app->navigator()->push(new GameSelection);
        auto *lobby = qobject_cast<GameSelection *>(app->navigator()->top());
        QTest::qWait(50);
        QVERIFY(!lobby->noticeText().isEmpty());
        save(app.get(), QStringLiteral("lobby") + suffix);

        lobby->showWithdrawalDialog(QStringLiteral("agent"));
        lobby->withdrawalDialog()->amountField()->setText(QStringLiteral("500"));
        QTest::qWait(50);
        save(app.get(), QStringLiteral("withdrawal") + suffix);
    }
};

QTEST_MAIN(TestLobbyScreenshots)
#include "tst_lobbyscreenshots.moc"
