#pragma once

#include "app/ui/myapp.h"
#include "widgets/navigator.h"
#include "apphost.h"
#include "awaittask.h"
#include "core/registry.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "services/animation/artboard.h"
#include "services/animation/rivemanagers.h"
#include "services/audio/audiohelper.h"
#include "services/gameblockdbhelper.h"
#include "account/balancecubit.h"
#include "lobby/ui/gameselection.h"
#include "lobby/ui/loginscreen.h"
#include "screenshots.h"
#include "testbackend.h"
#include "wheel/ui/wheelscreen.h"
#include "wheel/wheeltraits.h"
#include "widgets/custompressdetector.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace tarvo::test {

namespace wheelcases {
constexpr int kTickMs = 100; // one countdown second; a round takes 6 s
const QString kConfirm = QStringLiteral("/api/game/confirmBet");
const QString kClaim = QStringLiteral("/api/game/claimTicket");
} // namespace wheelcases

// Game1 and Game2 played from the lobby against the reference backend: real screens, real press
// detectors, the backend's round clock paused and resumed where a case needs a particular count.
template <WheelGame G>
class WheelScreenCases {
    test::TempUserFolders folders_;
    QTemporaryDir blockDir_;
    test::TestBackend backend_{test::TestBackend::Options{.tickMs = wheelcases::kTickMs}};
    std::unique_ptr<MyApp> app_;
    const QString user_ = QStringLiteral("TA6101");
    const QString password_ = QStringLiteral("pw-wheel-6101");

    Navigator *navigator() const { return app_->navigator(); }

    QJsonArray requests() { return backend_.hookData(QStringLiteral("/test/requests")); }
    // The ticket bodies of game `gameId` sent since request index `from`.
    QList<QJsonObject> tickets(int gameId, int from)
    {
        QList<QJsonObject> out;
        const QJsonArray all = requests();
        for (int i = from; i < all.size(); ++i) {
            const QJsonObject r = all[i].toObject();
            const QJsonObject body = r.value("body").toObject();
            if (r.value("path").toString() == wheelcases::kConfirm && body.value("gameId").toInt() == gameId)
                out << body;
        }
        return out;
    }
    int requestsTo(const QString &path, int from)
    {
        const QJsonArray all = requests();
        int n = 0;
        for (int i = from; i < all.size(); ++i)
            n += all[i].toObject().value("path").toString() == path;
        return n;
    }
    double backendBalance()
    {
        const QString out = backend_.admin({"balance", "--username", user_});
        return QJsonDocument::fromJson(out.toUtf8()).object().value("balance").toDouble();
    }
    int pauseRounds()
    {
        return backend_.hook("POST", "/test/pause-rounds").toObject().value("data").toObject().value("countdown").toInt();
    }
    void resumeRounds() { backend_.hook("POST", "/test/resume-rounds"); }

    std::optional<int> shownCountdown()
    {
        const auto *loaded = std::get_if<TimerStateLoaded<G>>(&lookup<TimerCubit<G>>().state());
        return loaded ? std::optional<int>(loaded->countdown) : std::nullopt;
    }

    // Stops the backend's clock at a count in [low, high] and waits until the screen has it.
    bool pauseBetween(int low, int high)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            const int count = pauseRounds();
            if (count >= low && count <= high)
                return QTest::qWaitFor([&] { return shownCountdown() == count; }, 5000);
            resumeRounds();
            QTest::qWait(wheelcases::kTickMs / 3);
        }
        return false;
    }

    WheelScreen<G> *openGame()
    {
        auto *lobby = qobject_cast<GameSelection *>(navigator()->top());
        if (!lobby)
            return nullptr;
        QTest::mouseClick(lobby->card(G::index - 1), Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return navigator()->depth() == 3; }, 5000))
            return nullptr;
        auto *screen = dynamic_cast<WheelScreen<G> *>(navigator()->top());
        if (!screen || !QTest::qWaitFor([screen] { return screen->wheelWidget()->isShowingArtboard(); }, 5000))
            return nullptr;
        return screen;
    }

    void closeGame(WheelScreen<G> *screen)
    {
        QTest::mouseClick(screen->topPanel()->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(navigator()->depth(), 2);
    }

    void tapNumber(BettingScreen *pad, const QString &number)
    {
        QTest::mouseClick(pad->detector(number), Qt::LeftButton);
    }

    // The screen of the game in the current data row, opened from the lobby with betting open.
    WheelScreen<G> *openWithBettingOpen()
    {
        auto *screen = openGame();
        if (!screen || !pauseBetween(15, 45))
            return nullptr;
        // The entry's last-bet check (or the one at 53) has opened betting.
        if (!QTest::qWaitFor([] { return !roundFlags<G>().betsLocked; }, 5000))
            return nullptr;
        return screen;
    }

    void resetGame()
    {
        roundFlags<G>() = {};
        auto &bets = lookup<WheelBetCubit<G>>();
        bets.clearCurrentBetsAfterBetOk();
        bets.clearPrevBets();
        bets.selectChip(10);
    }


    // The number under the wheel's pointer, once the wheel stands still.
    QString wheelLabel()
    {
        anim::Artboard *artboard = RiveManager<G>::instance().artboard();
        return artboard ? artboard->labelAtPointer() : QString();
    }
    bool wheelMoving()
    {
        anim::Artboard *artboard = RiveManager<G>::instance().artboard();
        return artboard && artboard->isMoving();
    }
    void forceWinner(int number, int xValue)
    {
        backend_.hook("POST", "/test/next-winner", {{"gameId", G::id}, {"winningNumber", number}, {"xValue", xValue}});
    }
    std::optional<QString> pendingWin()
    {
        return test::awaitTask(GameBlockDBHelper::getGameValue(QString(G::blockKey)));
    }
    // Runs the clock until the screen has shown `count`, then stops it (a tick later at most).
    bool runUntil(int count)
    {
        resumeRounds();
        const bool reached = QTest::qWaitFor([&] { return shownCountdown() == count; }, 30000);
        pauseRounds();
        return reached;
    }
    void stake(WheelScreen<G> *screen, const QString &number, int times)
    {
        for (int i = 0; i < times; ++i)
            tapNumber(screen->bettingScreen(), number);
    }
    // Bet OK while the clock stands, so that the ticket is in before betting closes; accepted.
    bool placeTicket(WheelScreen<G> *screen)
    {
        QTest::mouseClick(screen->rightsideButtons()->button(RightsideButtons::BetOk), Qt::LeftButton);
        return QTest::qWaitFor([] { return roundFlags<G>().ticketConfirmed; }, 10000);
    }

    void shoot(QWidget *screen, const QString &name)
    {
        for (const QSize size : {QSize(1920, 1080), QSize(1366, 768)}) {
            app_->resize(size);
            QTest::qWait(30);
            const QImage shot = app_->grab().toImage();
            QCOMPARE(shot.size(), size);
            QVERIFY(shot.save(test::screenshotPath(name, size)));
        }
        app_->resize(1366, 768);
        Q_UNUSED(screen);
    }

public:
    void initTestCase()
    {
        QVERIFY(blockDir_.isValid());
        GameBlockDBHelper::setDirectoryForTesting(blockDir_.path());
        QVERIFY2(backend_.start(), qPrintable(backend_.error()));
        QVERIFY(backend_.createRetailer(user_, password_, 100000));
        test::awaitTask(AudioHelper::instance().initialize());
        app_ = test::showApp(backend_.origin(), backend_.caFile(), 1366, 768);
        QVERIFY(app_);
        auto *login = app_->findChild<LoginScreen *>();
        login->userField()->setText(user_.mid(2));
        login->passwordField()->setText(password_);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->depth(), 2, 10000);
    }

    void cleanupTestCase()
    {
        app_.reset();
        // The closing screen stops its sounds on a later turn of the event loop; let them end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(AudioHelper::instance().engine().pendingOperations(), 0);
    }

    void init()
    {
        resumeRounds();
        resetGame();
        test::awaitTask(GameBlockDBHelper::deleteByKey(QString(G::blockKey)));
    }

    void cleanup()
    {
        resumeRounds();
        while (navigator()->depth() > 2)
            navigator()->pop();
        QTest::qWait(0);
    }

    void cardOpensTheGame()
    {
        auto *lobby = qobject_cast<GameSelection *>(navigator()->top());
        QVERIFY(lobby);
        QCOMPARE(lobby->cardLabel(G::index - 1), QStringLiteral("Play Now"));
            auto *screen = openGame();
            QVERIFY(screen);
            QCOMPARE(screen->objectName(), QString(G::name) + QStringLiteral("Screen"));
            QCOMPARE(screen->topPanel()->text(TopPanel::User), session().loggedInUsername);
            closeGame(screen);
    }

    // Stakes placed by taps and a hold go out as one ticket at 11, with exactly those stakes.
    void automaticBetOkSendsTheStakes()
    {
            auto *screen = openWithBettingOpen();
            QVERIFY(screen);
            auto &bets = lookup<WheelBetCubit<G>>();
            QTest::mouseClick(screen->chips(), Qt::LeftButton, {}, screen->chips()->cellRect(1).center().toPoint());
            QCOMPARE(bets.state().currentChipValue, 50);
            tapNumber(screen->bettingScreen(), "3");
            tapNumber(screen->bettingScreen(), "3");
            QCOMPARE(bets.state().bets.value("3"), 100);
            QCOMPARE(screen->bettingScreen()->cell("3")->stakeText(), QStringLiteral("100"));

            // A hold: one chip every 100 ms from 350 ms after the press until the release.
            CustomPressDetector *seven = screen->bettingScreen()->detector("7");
            QTest::mousePress(seven, Qt::LeftButton);
            QTRY_VERIFY(screen->flow().isHolding("7"));
            QTRY_VERIFY(bets.state().bets.value("7") >= 150);
            QTest::mouseRelease(seven, Qt::LeftButton);
            QVERIFY(!screen->flow().isHolding("7"));
            const WheelBets staked = bets.state().bets;
            QTest::qWait(300);
            QCOMPARE(bets.state().bets, staked); // no chip after the release
            QCOMPARE(screen->takeAndTotal()->totalText(), QString::number(staked.total()));

            forceWinner(0, 1); // a loss: later cases start with betting open
            const int from = int(requests().size());
            resumeRounds();
            // Marked from the automatic Bet OK at 11 until the countdown's 3, so seen before the
            // backend is asked (a slow run may reach 3 by then).
            QTRY_VERIFY_WITH_TIMEOUT(roundFlags<G>().ticketSent, 15000);
            QTRY_COMPARE_WITH_TIMEOUT(tickets(G::id, from).size(), 1, 15000);
            QCOMPARE(tickets(G::id, from).first().value("bets").toObject(), staked.toJson());
            QCOMPARE(bets.state().prevBets, staked);
            QVERIFY(!screen->isBetOkBlinking());
            QTest::qWait(wheelcases::kTickMs * 3);
            QCOMPARE(tickets(G::id, from).size(), 1);
    }

    // Taps at 10 and below place nothing; a hold placed there places nothing either.
    void noStakesFromTen()
    {
            auto *screen = openGame();
            QVERIFY(screen);
            QVERIFY(pauseBetween(1, 10));
            auto &bets = lookup<WheelBetCubit<G>>();
            tapNumber(screen->bettingScreen(), "4");
            CustomPressDetector *four = screen->bettingScreen()->detector("4");
            QTest::mousePress(four, Qt::LeftButton);
            QTest::qWait(600);
            QTest::mouseRelease(four, Qt::LeftButton);
            QVERIFY(bets.state().bets.isEmpty());
            QCOMPARE(screen->bettingScreen()->cell("4")->stakeText(), QString());
    }

    // Two Bet OK taps within 3 s send one ticket; Bet OK without stakes sends one only in Game2.
    void betOkTapsData()
    {
        QTest::addColumn<bool>("staked");
        QTest::addColumn<int>("expected");
        QTest::newRow("staked") << true << 1;
        // Game2 sends its stakes also when there are none.
        QTest::newRow("no stakes") << false << (WheelTraits<G>::sendsEmptyTicket ? 1 : 0);
    }
    void betOkTaps()
    {
        QFETCH(bool, staked);
        QFETCH(int, expected);
            auto *screen = openWithBettingOpen();
            QVERIFY(screen);
            if (staked)
                stake(screen, "5", 2);
            forceWinner(0, 1);
            const int from = int(requests().size());
            QAbstractButton *betOk = screen->rightsideButtons()->button(RightsideButtons::BetOk);
            QTest::mouseClick(betOk, Qt::LeftButton);
            QTest::mouseClick(betOk, Qt::LeftButton);
            QVERIFY(roundFlags<G>().betOkBusy);
            QCOMPARE(roundFlags<G>().ticketSent, expected == 1);
            QTRY_VERIFY_WITH_TIMEOUT(!roundFlags<G>().betOkBusy, 5000);
            QTest::qWait(200);
            QCOMPARE(tickets(G::id, from).size(), expected);
            if (staked)
                QCOMPARE(tickets(G::id, from).first().value("bets").toObject(), QJsonObject({{"5", 20}}));
    }

    // A refused ticket: its message shows for 4 s, the stakes stay and betting stays open.
    void refusedTicketShowsItsMessage()
    {
            auto *screen = openWithBettingOpen();
            QVERIFY(screen);
            const QString refusal = QStringLiteral("Stake refused for this test");
            backend_.hook("POST", "/test/fail",
                          {{"method", "POST"}, {"path", wheelcases::kConfirm}, {"status", 400},
                           {"body", QJsonObject{{"success", false}, {"message", refusal}}}});
            stake(screen, "8", 3);
            QTest::mouseClick(screen->rightsideButtons()->button(RightsideButtons::BetOk), Qt::LeftButton);
            QTRY_COMPARE(screen->messagebox()->text(), refusal);
            QVERIFY(!roundFlags<G>().betsLocked);
            QCOMPARE(lookup<WheelBetCubit<G>>().state().bets.value("8"), 30);
            QTRY_COMPARE_WITH_TIMEOUT(screen->messagebox()->text(), QStringLiteral("Please Bet To Start Game. Minimum Bet=5"),
                                      6000);
            // Betting is still open: the retailer can cancel.
            QTRY_VERIFY_WITH_TIMEOUT(!roundFlags<G>().betOkBusy, 4000);
            QTest::mouseClick(screen->rightsideButtons()->button(RightsideButtons::Cancel), Qt::LeftButton);
            QVERIFY(lookup<WheelBetCubit<G>>().state().bets.isEmpty());
    }

    // Close while betting is open gives the stakes back; while it is closed they stay.
    void leavingTheScreenData()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("betting open") << true;
        QTest::newRow("betting closed") << false;
    }
    void leavingTheScreen()
    {
        QFETCH(bool, open);
            auto *screen = openWithBettingOpen();
            QVERIFY(screen);
            auto &bets = lookup<WheelBetCubit<G>>();
            const double before = session().balance;
            stake(screen, "2", 3);
            QCOMPARE(session().balance, before - 30);
            if (!open) {
                // The stakes go out at 11; from 10 on betting is closed.
                forceWinner(0, 1);
                QVERIFY(placeTicket(screen));
                QVERIFY(pauseBetween(1, 9));
                QVERIFY(roundFlags<G>().betsLocked);
            }
            closeGame(screen);
            if (open) {
                QVERIFY(bets.state().bets.isEmpty());
                QCOMPARE(session().balance, before);
            } else {
                QCOMPARE(bets.state().bets.value("2"), 30);
                auto *again = openGame();
                QVERIFY(again);
                QCOMPARE(again->bettingScreen()->cell("2")->stakeText(), QStringLiteral("30"));
                QCOMPARE(again->takeAndTotal()->totalText(), QStringLiteral("30"));
            }
    }

    // A lost ticket clears the table; Previous Bet blinks and places the stakes again. A pending-win
    // entry left behind is deleted by that check.
    void lossClearsAndPreviousBetRestores()
    {
            auto *screen = openWithBettingOpen();
            QVERIFY(screen);
            stake(screen, "1", 2);
            forceWinner(5, 1);
            QVERIFY(placeTicket(screen));
            QVERIFY(runUntil(5));
            test::awaitTask(GameBlockDBHelper::setGameValue(QString(G::blockKey), "9", QStringLiteral("1")));
            resumeRounds();
            QTRY_VERIFY_WITH_TIMEOUT(screen->isPrevBetBlinking(), 15000);
            QVERIFY(lookup<WheelBetCubit<G>>().state().bets.isEmpty());
            QCOMPARE(screen->bettingScreen()->cell("1")->stakeText(), QString());
            QTRY_VERIFY(!pendingWin());
            QVERIFY(pauseBetween(15, 45));
            QTest::mouseClick(screen->rightsideButtons()->button(RightsideButtons::PreviousBet), Qt::LeftButton);
            QCOMPARE(lookup<WheelBetCubit<G>>().state().bets, WheelBets({{"1", 20}}));
            QVERIFY(!screen->isPrevBetBlinking());
    }

    // With no open ticket at all, the entry's check deletes a pending-win entry left behind.
    void noOpenTicketDeletesLeftBehindEntry()
    {
            test::awaitTask(GameBlockDBHelper::setGameValue(QString(G::blockKey), "6", QStringLiteral("2")));
            const int from = int(requests().size());
            auto *screen = openGame();
            QVERIFY(screen);
            QTRY_VERIFY(requestsTo(QStringLiteral("/api/game/checkLastBet/%1").arg(G::id), from) >= 1);
            QTRY_VERIFY(!pendingWin());
            QVERIFY(!roundFlags<G>().takePending);
    }

    // A forced win: the spin ends on the server's number, the win shows at 53/54 with Take blinking
    // and the win sound, it survives a restart, and Take claims it once. Screenshots on the way.
    void forcedWinSpinShowTake()
    {
            auto *screen = openWithBettingOpen();
            QVERIFY(screen);
            const QString name = QString(G::name).toLower();
            QTRY_VERIFY(!wheelLabel().isEmpty());
            const int winner = (wheelLabel().toInt() + 3) % 10;
            const QString number = QString::number(winner);
            stake(screen, number, 5);
            stake(screen, QString::number((winner + 1) % 10), 2);
            stake(screen, QString::number((winner + 5) % 10), 1);
            shoot(screen, name + QStringLiteral("_betting"));
            forceWinner(winner, 3);
            QVERIFY(placeTicket(screen));

            // The spin at 0 ends on the forced number.
            QVERIFY(runUntil(0));
            QTRY_VERIFY(wheelMoving());
            QTest::qWait(1500);
            shoot(screen, name + QStringLiteral("_spinning"));
            QTRY_VERIFY_WITH_TIMEOUT(!wheelMoving(), 10000);
            QCOMPARE(wheelLabel(), number);

            // The win at 53: Take blinks, the win sound plays, the number is held.
            resumeRounds();
            QTRY_VERIFY_WITH_TIMEOUT(roundFlags<G>().takePending, 15000);
            QVERIFY(screen->isTakeBlinking());
            QVERIFY(roundFlags<G>().betsLocked);
            QVERIFY(AudioHelper::instance().lastVoice(Sound::winSound).has_value());
            QTRY_COMPARE(pendingWin(), std::optional<QString>(number));
            const QString won = QString::number(50 * 9 * 3);
            QCOMPARE(screen->topPanel()->text(TopPanel::Win), won);
            QTRY_COMPARE(screen->messagebox()->text(), QStringLiteral("Congratulations You Won ..."));
            QVERIFY(pauseBetween(20, 45));
            shoot(screen, name + QStringLiteral("_win"));

            // Another draw while the win waits: no spin, the wheel keeps the won number.
            forceWinner((winner + 4) % 10, 1);
            QVERIFY(runUntil(0));
            QTest::qWait(300);
            QVERIFY(!wheelMoving());
            QCOMPARE(wheelLabel(), number);

            // A restart: flags start false, the entry puts the wheel on the won number at once and
            // the entry's check shows the win again.
            closeGame(screen);
            roundFlags<G>() = {};
            RiveManager<G>::instance().playTimeline(QString::number((winner + 2) % 10).repeated(2));
            QVERIFY(pauseBetween(20, 45));
            screen = openGame();
            QVERIFY(screen);
            QTRY_COMPARE(wheelLabel(), number);
            QTRY_VERIFY(roundFlags<G>().takePending);
            QVERIFY(screen->isTakeBlinking());

            // Take claims once; the balance shown is the backend's to the paisa.
            const int from = int(requests().size());
            QTest::mouseClick(screen->takeAndTotal()->takeButton(), Qt::LeftButton);
            QTest::mouseClick(screen->takeAndTotal()->takeButton(), Qt::LeftButton);
            QVERIFY(!screen->isTakeBlinking());
            QVERIFY(!roundFlags<G>().takePending);
            QTRY_COMPARE(requestsTo(wheelcases::kClaim, from), 1);
            QTRY_COMPARE(screen->topPanel()->text(TopPanel::Balance), QString::number(backendBalance(), 'f', 2));
            QTRY_VERIFY(!pendingWin());
            QTest::qWait(300);
            QCOMPARE(requestsTo(wheelcases::kClaim, from), 1);
    }
};

} // namespace tarvo::test
