/*
 * Drives each roulette screen through one round with no server behind it and saves a picture at
 * four moments. shoot resets the shared round state and shows the app. It then feeds states
 * straight into the registry's cubits through lookup: countdown values, the last results, stakes,
 * a winning number and a last-bet answer. The screen reacts to these as it would to server
 * messages. The steps must keep their order, because each picture relies on what the earlier steps
 * left on screen. shoot ends by resetting the state and deleting the game's stored block entry, so
 * the next game starts from nothing.
 */
#include "round/roundstate.h"
#include "app/ui/gamescreens.h"
#include "app/ui/myapp.h"
#include "widgets/navigator.h"
#include "apphost.h"
#include "awaittask.h"
#include "core/registry.h"
#include "core/session.h"
#include "roulette/ui/game3screen.h"
#include "roulette/ui/game4screen.h"
#include "roulette/messageline.h"
#include "screenshots.h"
#include "services/animation/rivemanagers.h"
#include "services/audio/audiohelper.h"
#include "services/gameblockdbhelper.h"
#include "account/balancecubit.h"

#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

using namespace tarvo;

namespace {

template <class G>
using ScreenOf = std::conditional_t<std::is_same_v<G, Game3>, Game3Screen, game4Screen>;

template <class G>
void countdown(int c)
{
    // The count is wrapped in a JSON object under the key "countdown" and passed to onCountdown.
    lookup<TimerCubit<G>>().onCountdown(QJsonObject{{"countdown", c}});
}

template <class G>
void loadResults(const QStringList &winners)
{
    Last10dataStateLoaded<G> loaded;
    for (const QString &w : winners)
        loaded.data << Last10Result<G>{w};
    lookup<Last10dataCubit<G>>().emit(loaded);
    lookup<DrawtimeDateCubit<G>>().emit(DrawtimeDateStateLoaded<G>{QStringLiteral("14:35"), QStringLiteral("2026-12-15")});
}

// Stakes on a straight number, a split, a corner, a dozen and an even-money spot.
template <class G>
void placeStakes()
{
    auto &bets = lookup<RouletteBetCubit<G>>();
    bets.placeBet(17, 100);
    bets.placeBet(1000 + 8 * 100 + 11, 50);
    bets.placeBet(20000000 + 1 * 1000000 + 2 * 10000 + 4 * 100 + 5, 10);
    bets.placeBet(4000000 + 2, 500);
    bets.placeBet(4000000 + 13, 1000);
}

} // namespace

// Writes pictures of both roulette screens into build/screenshots/: betting open with stakes,
// the table overlay, the wheel overlay during a spin and a win waiting.
class TestRouletteScreenshots : public QObject {
    Q_OBJECT
    test::TempUserFolders folders_;
    QTemporaryDir blockDir_;
    QString origin_;

    void save(QWidget *widget, const QString &name)
    {
        const QImage shot = widget->grab().toImage();
        QVERIFY(!shot.isNull());
        QSet<QRgb> colours;
        // A grab that draws nothing fails here. The grid takes one pixel every 37 rows and 41
        // columns and needs more than 50 distinct colours. At 1920 x 1080 that is 30 rows by 47
        // columns, 1410 samples; a blank or single-colour picture gives only one colour.
        for (int y = 0; y < shot.height(); y += 37)
            for (int x = 0; x < shot.width(); x += 41)
                colours.insert(shot.pixel(x, y));
        QVERIFY(colours.size() > 50);
        QVERIFY(shot.save(test::screenshotPath(name, widget->size())));
    }

    template <class G>
    void shoot(QSize size, const QString &name)
    {
        // Clears any flags that an earlier game or size row may have left, before the app is
        // shown.
        roundState<G>().reset();
        auto app = test::showApp(origin_, QString(), size.width(), size.height());
        QVERIFY(app);
        session().loggedInUsername = QStringLiteral("TA1001");
        lookup<BalanceCubit>().updateBalance(12500.5);
        countdown<G>(38);
        if constexpr (std::is_same_v<G, Game3>)
            loadResults<G>({"32", "0", "5", "17", "26", "3", "14", "9", "21", "36"});
        else
            loadResults<G>({"00", "0", "5", "17", "26", "3", "14", "9", "21", "36"});
        auto *screen = new ScreenOf<G>(app->roundEngines().roulette<G>(), rouletteScreenContainers<G>(app->registry()));
        app->navigator()->push(screen);
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        placeStakes<G>();
        QTest::qWait(400);
        save(app.get(), name + QStringLiteral("_betting"));

        screen->engine().tapTable();
        // Waits for the animation to end, so the check and the picture see the overlay at rest.
        QTRY_VERIFY(!screen->isAnimating());
        QVERIFY(screen->isTableEnlarged());
        save(app.get(), name + QStringLiteral("_tableoverlay"));
        screen->engine().tableOverlay().hideOverlay();
        QTRY_VERIFY(!screen->isAnimating());

        // The draw: the wheel overlay at 1, the spin at 0, a picture mid-spin.
        screen->betOkButton()->click();
        countdown<G>(1);
        auto &winning = lookup<WinningNumberCubit<G>>();
        // drawArrived returns the draw value that the winning-number state carries back. Game3
        // takes the number as an int, Game4 as a string.
        const quint64 draw = winning.drawArrived();
        if constexpr (std::is_same_v<G, Game3>)
            winning.emit(WinningNumberStateLoaded<G>{17, true, draw});
        else
            winning.emit(WinningNumberStateLoaded<G>{QStringLiteral("17"), true, draw});
        QTRY_VERIFY(!screen->isAnimating());
        QVERIFY(screen->isWheelEnlarged());
        countdown<G>(0);
        QTest::qWait(1800);
        save(app.get(), name + QStringLiteral("_wheeloverlay"));

        // The result: a win waiting for Take.
        countdown<G>(59);
        // Two counts into the next round, 59 then 52, before the last-bet answer is fed in.
        countdown<G>(52);
        QTRY_VERIFY(!screen->isAnimating());
        const ChecklastbetStateLoaded<G> win{QStringLiteral("3600"), QStringLiteral("48213"), false};
        lookup<ChecklastbetCubit<G>>().emit(win);
        // The same answer goes to the cubit's listeners and also straight to the engine.
        screen->engine().checkAnswer(win);
        // The win shows once its number is stored.
        QTRY_VERIFY(roundFlags<G>().takePending);
        countdown<G>(51);
        // The Bet OK above found no server; its text gives way to the win's after 4 s.
        QTRY_COMPARE_WITH_TIMEOUT(screen->messageLine()->text(), kYouWonText, 8000);
        QTest::qWait(700);
        save(app.get(), name + QStringLiteral("_winwaiting"));
        // Game4's shot starts from the same reset state, with no pending win left in the store
        // under G's block key.
        roundState<G>().reset();
        test::awaitTask(GameBlockDBHelper::deleteByKey(QString(G::blockKey)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(blockDir_.isValid());
        GameBlockDBHelper::setDirectoryForTesting(blockDir_.path());
        // Listening without a port gives a free local port; closing it at once leaves an https
        // origin where nothing answers.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        origin_ = QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        // The audio helper and both animation managers are initialised once, before any screen is
        // built.
        test::awaitTask(AudioHelper::instance().initialize());
        test::awaitTask(Single0riveManager::instance().initialize());
        test::awaitTask(Double0Game4RiveManager::instance().initialize());
    }
    void cleanupTestCase() { GameBlockDBHelper::setDirectoryForTesting(QString()); }
    // The closed screen stops its sounds on a later turn of the event loop; let them end.
    void cleanup() { QTRY_COMPARE(AudioHelper::instance().engine().pendingOperations(), 0); }

    void screens_data() { test::addScreenshotSizes(); }
    // Each size row from addScreenshotSizes shoots Game3 and then Game4.
    void screens()
    {
        QFETCH(QSize, size);
        shoot<Game3>(size, QStringLiteral("game3"));
        shoot<Game4>(size, QStringLiteral("game4"));
    }
};

QTEST_MAIN(TestRouletteScreenshots)
#include "tst_roulettescreenshots.moc"
