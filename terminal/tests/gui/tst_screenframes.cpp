#include "app/ui/myapp.h"
#include "widgets/navigator.h"
#include "apphost.h"
#include "core/registry.h"
#include "framecheck.h"
#include "account/authcubit.h"
#include "account/balancecubit.h"
#include "account/depositblinkingcubit.h"
#include "lobby/ui/gamecards.h"
#include "lobby/ui/gameselection.h"
#include "lobby/ui/loginscreen.h"

#include <QLineEdit>
#include <QScreen>
#include <QTcpServer>
#include <QtTest>

using namespace tarvo;

// The login screen and the lobby at fixed clock phases, at 1920 x 1080 (see framecheck.h).
namespace {

// The lobby's top bar and cards now fade together, as one cached layer each, where they were
// drawn piece by piece at the opacity before: a card's shade no longer darkens its own faded
// picture a second time. At 65 % opacity that moves a block's mean by up to 22 levels.
constexpr int kFadedLookTolerance = 24;
const QSize kSize = test::FrameCheck::kSize;

} // namespace

class TestScreenFrames : public QObject {
    Q_OBJECT
    test::TempUserFolders folders_;
    QString origin_;
    std::unique_ptr<test::FrameCheck> check_;

    // Moves `clock` to `ms` in three frame steps and checks the screen.
    void checkPhase(QWidget *root, FrameClock *clock, const QString &name, qint64 ms,
                    int lookTolerance = test::FrameCheck::kLookTolerance)
    {
        QVERIFY(check_->check(root, [clock](qint64 step) { clock->freezeAt(step); }, {ms + 66, ms + 33, ms}, name,
                              lookTolerance));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QTcpServer probe; // nothing answers here: the screens show their own state only
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        origin_ = QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        QApplication::setCursorFlashTime(0); // a steady text cursor
        check_ = std::make_unique<test::FrameCheck>();
    }

    void loginAndLobbyAtFixedPhases()
    {
        auto app = test::showApp(origin_, QString(), kSize.width(), kSize.height());
        QVERIFY(app);
        auto *login = app->findChild<LoginScreen *>();
        login->userField()->setText(QStringLiteral("1001"));
        login->passwordField()->setText(QStringLiteral("password"));
        login->finishIntro();
        for (qint64 ms : {0, 1234, 5600, 8950})
            checkPhase(app.get(), login->clock(), QStringLiteral("login_%1").arg(ms), ms);
        QVERIFY(!QTest::currentTestFailed());

        lookup<AuthCubit>().username = QStringLiteral("TA1001");
        lookup<BalanceCubit>().updateBalance(12500.75);
        lookup<DepositBlinkingCubit>().updateDeposit(QStringLiteral("41"), 1500.5);
        setGameScreens({}); // every card "Coming Soon", as the earlier look was recorded
        app->navigator()->push(new GameSelection);
        auto *lobby = qobject_cast<GameSelection *>(app->navigator()->top());
        QTRY_VERIFY(lobby->clock()->isTicking());
        QVERIFY(!login->clock()->isTicking()); // covered
        for (qint64 ms : {0, 1750, 4200, 7900}) {
            checkPhase(app.get(), lobby->clock(), QStringLiteral("lobby_%1").arg(ms), ms,
                       ms == 0 ? test::FrameCheck::kLookTolerance : kFadedLookTolerance);
        }
    }

    void cleanupTestCase() { check_.reset(); }
};

QTEST_MAIN(TestScreenFrames)
#include "tst_screenframes.moc"
