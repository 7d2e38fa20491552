#pragma once

#include "round/roundstate.h"
#include "round/timercubit.h"
#include "wheel/wheelroundengine.h"
#include "app/ui/myapp.h"
#include "widgets/navigator.h"
#include "apphost.h"
#include "awaittask.h"
#include "core/registry.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "round/winningnumbercubit.h"
#include "services/animation/artboard.h"
#include "services/animation/rivemanagers.h"
#include "services/audio/audiohelper.h"
#include "services/gameblockdbhelper.h"
#include "account/authcubit.h"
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
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace tarvo::test {

namespace wheelcases {
constexpr int kTickMs = 100; // one countdown second while the clock runs (only up to the first case)
const QString kConfirm = QStringLiteral("/api/game/confirmBet");
const QString kClaim = QStringLiteral("/api/game/claimTicket");
} // namespace wheelcases

// Game1 and Game2 played from the lobby against the reference backend: real screens, real press
// detectors, the backend's round clock standing and stepped by the cases to the counts they need.
// Real-time waits left: a hold's repeat (the press detector's own timer), a picture half-way through
// a spin, and short waits that show something does not happen (a spin, a chip after a release).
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
    // The retailer's balance on the backend; NaN when the admin tool cannot read it (it is tried
    // again: the server may hold its database's write lock for a moment).
    double backendBalance()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const QString out = backend_.admin({"balance", "--username", user_});
            const QJsonValue balance = QJsonDocument::fromJson(out.toUtf8()).object().value("balance");
            if (balance.isDouble() || balance.isString())
                return balance.toVariant().toDouble();
            QTest::qWait(200);
        }
        return std::nan("");
    }
    int pauseRounds()
    {
        return backend_.hook("POST", "/test/pause-rounds").toObject().value("data").toObject().value("countdown").toInt();
    }

    std::optional<int> shownCountdown()
    {
        const auto *loaded = std::get_if<TimerStateLoaded<G>>(&lookup<TimerCubit<G>>().state());
        return loaded ? std::optional<int>(loaded->countdown) : std::nullopt;
    }

    // Steps the paused round clock on to `target` (through the draw when it lies behind, 0 being
    // the draw) and waits until the screen has that count; at 0 also this round's number, unless
    // the backend holds it back (`number` false).
    bool stepTo(int target, bool number = true)
    {
        int now = pauseRounds();
        if (target != 0 && now <= target) {
            if (!stepTo(0))
                return false;
            now = 60;
        }
        int numbers = 0;
        const auto counted = lookup<WinningNumberCubit<G>>().listen([&numbers](const auto &) { ++numbers; });
        const QJsonValue reply = backend_.hook("POST", "/test/tick-rounds", {{"count", now - target}});
        if (reply.toObject().value("data").toObject().value("countdown").toInt() != (target == 0 ? 60 : target)) {
            qWarning() << "stepTo" << target << "from" << now << "the backend answered" << reply;
            return false;
        }
        if (QTest::qWaitFor([&] { return shownCountdown() == target && (target != 0 || !number || numbers > 0); }, 10000))
            return true;
        qWarning() << "stepTo" << target << "from" << now << "the screen shows" << shownCountdown().value_or(-1)
                   << "numbers" << numbers;
        return false;
    }

    // Stops the clock at a count in [low, high], one step at least so that the screen has it.
    bool pauseBetween(int low, int high)
    {
        const int now = pauseRounds();
        return stepTo(now - 1 >= low && now - 1 <= high ? now - 1 : high);
    }

    // Waits until the terminal has no request in flight, so that what it would have sent by now is
    // in the backend's log.
    bool idle()
    {
        return QTest::qWaitFor([] {
            const auto replies = DioClient::instance().dio().findChildren<QNetworkReply *>();
            return std::none_of(replies.begin(), replies.end(), [](QNetworkReply *r) { return !r->isFinished(); });
        }, 10000);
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

    // The game's screen opened from the lobby, once the entry's last-bet check has gone out
    // (betting stays closed until it has answered).
    WheelScreen<G> *openChecked()
    {
        const int from = int(requests().size());
        auto *screen = openGame();
        if (!screen)
            return nullptr;
        const QString check = QStringLiteral("/api/game/checkLastBet/%1").arg(G::id);
        if (!roundFlags<G>().ticketSent && !QTest::qWaitFor([&] { return requestsTo(check, from) >= 1; }, 10000))
            return nullptr;
        return screen;
    }

    // The screen of the game in the current data row, opened from the lobby with betting open.
    WheelScreen<G> *openWithBettingOpen()
    {
        auto *screen = openChecked();
        if (!screen || !pauseBetween(15, 45))
            return nullptr;
        // The entry's last-bet check (or the one at 53) has opened betting.
        if (!QTest::qWaitFor([] { return !roundFlags<G>().betsLocked; }, 10000))
            return nullptr;
        return screen;
    }

    // As after a start: every flag false, an empty table that nothing has sent.
    void resetGame()
    {
        roundState<G>().reset();
        app_->roundEngines().wheel<G>().reset();
        auto &bets = lookup<WheelBetCubit<G>>();
        bets.clearCurrentBetsAfterBetOk();
        bets.stakes().checkStarted();
        bets.stakes().checkAnswered();
        bets.clearPrevBets();
        bets.selectChip(10);
    }

    // A countdown value as if the server had sent it (the backend's clock stands meanwhile).
    void sendCountdown(int count) { lookup<TimerCubit<G>>().emit(TimerStateLoaded<G>{count}); }
    QString shownBalanceText(WheelScreen<G> *screen) { return screen->topPanel()->text(TopPanel::Balance); }
    static QString money(double amount) { return QString::number(amount, 'f', 2); }


    // The number under the wheel's pointer, once the wheel stands still.
    QString wheelLabel()
    {
        anim::Artboard *artboard = RiveManager<G>::instance().artboard();
        return artboard ? artboard->labelAtPointer() : QString();
    }
    // Whether the wheel turns (the result band's x-value step, 6 s after a spin, is not counted).
    bool wheelMoving()
    {
        const auto &wheel = RiveManager<G>::instance().timelineControllers();
        return std::any_of(wheel.begin(), wheel.end(), [](const auto &entry) { return entry.second->isMoving(); });
    }
    void forceWinner(int number, int xValue)
    {
        backend_.hook("POST", "/test/next-winner", {{"gameId", G::id}, {"winningNumber", number}, {"xValue", xValue}});
    }
    std::optional<QString> pendingWin()
    {
        return test::awaitTask(GameBlockDBHelper::getGameValue(QString(G::blockKey)));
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

    // Where the part of `picture` that is at least half opaque lands when drawn into `target`.
    static QRectF opaquePart(const QImage &picture, const QRectF &target)
    {
        const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(line[x]) >= 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                    break;
                }
            }
        }
        const double sy = target.height() / image.height();
        return QRectF(target.left(), target.top() + top * sy, target.width(), (bottom - top) * sy);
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
        // Less than ten numbers' limits, so that stakes can exceed it.
        QVERIFY(backend_.createRetailer(user_, password_, 40000));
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

    // The round clock stands between and in the cases; they step it to the counts they need.
    void init()
    {
        // The terminal follows the standing clock's count (a case may have sent it others).
        const int standing = pauseRounds();
        resetGame();
        sendCountdown(standing);
        test::awaitTask(GameBlockDBHelper::deleteByKey(QString(G::blockKey)));
    }

    void cleanup()
    {
        backend_.thaw();
        backend_.hook("POST", "/test/clear-hooks");
        DioClient::instance().setDefaultTimeout(DioClient::kDefaultTimeout);
        pauseRounds();
        // Every case starts from the backend's balance (a case may have shown another).
        if (const double balance = backendBalance(); !std::isnan(balance)) {
            session().balance = balance;
            lookup<BalanceCubit>().updateBalance(balance);
        }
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

    // At both sizes: the top panel's pictures keep off the window's edge and off the counts below,
    // and Game2's brand keeps off the wheel's hub and result band.
    void layoutAtBothSizes()
    {
        auto *screen = openGame();
        QVERIFY(screen);
        const anim::ArtboardDesc &artboard = RiveManager<G>::instance().artboard()->description();
        const auto *view = screen->wheelWidget()->template findChild<QWidget *>(QStringLiteral("artboard"));
        QVERIFY(view);
        const char *const panels[] = {"userid.png", "point.png", "gameid.png", "datetime.png", "winning.png"};
        for (const QSize size : {QSize(1920, 1080), QSize(1366, 768)}) {
            app_->resize(size);
            QTRY_COMPARE(screen->size(), size);
            const QString at = QStringLiteral(" at %1x%2").arg(size.width()).arg(size.height());
            for (int i = 0; i < TopPanel::FieldCount; ++i) {
                const QImage picture = loadAssetPixmap(screen->look().asset(QLatin1String(panels[i]))).toImage();
                const QRectF drawn = screen->topPanel()->pictureRect(TopPanel::Field(i));
                const QRectF shown = opaquePart(picture, drawn).translated(screen->topPanel()->pos());
                QVERIFY2(shown.top() >= 3, qPrintable(QLatin1String(panels[i]) + at));
                if (shown.right() > screen->jokers()->x())
                    QVERIFY2(shown.bottom() <= screen->jokers()->y(), qPrintable(QLatin1String(panels[i]) + at));
            }
            TarvoWidget *brand = screen->tarvoWidget();
            if (!brand)
                continue;
            const QRectF viewRect(view->mapTo(screen, QPoint(0, 0)), QSizeF(view->size()));
            const double scale = viewRect.width() / artboard.size.width();
            auto onScreen = [&](const QRectF &r) {
                return QRectF(viewRect.topLeft() + r.topLeft() * scale, r.size() * scale);
            };
            const QRectF band = onScreen(artboard.band.rect);
            const QPointF hub = onScreen(QRectF(artboard.wheel.center, QSizeF())).topLeft();
            const QRectF logo = brand->logoRect().translated(brand->pos());
            QVERIFY2(logo.top() > band.bottom() && logo.top() > hub.y(), qPrintable(QStringLiteral("logo") + at));
            QVERIFY2(brand->nameRect().translated(brand->pos()).top() > band.bottom(), qPrintable(QStringLiteral("name") + at));
        }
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
            QTRY_VERIFY(screen->engine().isHolding("7"));
            QTRY_VERIFY(bets.state().bets.value("7") >= 150);
            QTest::mouseRelease(seven, Qt::LeftButton);
            QVERIFY(!screen->engine().isHolding("7"));
            const WheelBets staked = bets.state().bets;
            QTest::qWait(300);
            QCOMPARE(bets.state().bets, staked); // no chip after the release
            QCOMPARE(screen->takeAndTotal()->totalText(), QString::number(staked.total()));

            forceWinner(0, 1); // a loss: later cases start with betting open
            const int from = int(requests().size());
            QVERIFY(stepTo(12));
            QVERIFY(!roundFlags<G>().ticketSent);
            QVERIFY(stepTo(11));
            QVERIFY(roundFlags<G>().ticketSent);
            QTRY_COMPARE_WITH_TIMEOUT(tickets(G::id, from).size(), 1, 10000);
            QCOMPARE(tickets(G::id, from).first().value("bets").toObject(), staked.toJson());
            QCOMPARE(bets.state().prevBets, staked);
            QVERIFY(!screen->isBetOkBlinking());
            QVERIFY(stepTo(3));
            QVERIFY(idle());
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
            QVERIFY(idle());
            QCOMPARE(tickets(G::id, from).size(), expected);
            if (staked)
                QCOMPARE(tickets(G::id, from).first().value("bets").toObject(), QJsonObject({{"5", 20}}));
    }

    // A ticket that fails shows why for 4 s. A refusal (a 4xx, or "success" not true) leaves the
    // stakes on the table with betting open. Anything else is an unknown outcome: never sent again
    // nor given back; the balance read after it stands, the stakes leave the table unrefunded, and
    // betting stays closed until the round's last-bet check, unless a check started after the
    // ticket has already answered. A reply whose "success" is true is an accepted ticket although
    // its balance does not read.
    enum class Outcome { Refused, Unknown, SettledMeanwhile, Accepted };
    void failedTicketData()
    {
        QTest::addColumn<QString>("hook");     // the backend's failure hook; empty: none
        QTest::addColumn<QJsonObject>("fail"); // its rule
        QTest::addColumn<bool>("overBalance"); // stakes above the backend's balance
        QTest::addColumn<bool>("frozen");      // the backend stopped (SIGSTOP) while the ticket is out
        QTest::addColumn<QString>("message");  // empty: any
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("stored");       // tickets the backend stores: 0, 1, or -1 for either
        const QString fail = QStringLiteral("/test/fail");
        const QString alter = QStringLiteral("/test/alter-reply");
        const QString drop = QStringLiteral("/test/drop-reply");
        auto rule = [](int status, const QJsonValue &body, int delayMs = 0) {
            return QJsonObject{{"method", "POST"}, {"path", wheelcases::kConfirm}, {"status", status}, {"body", body},
                               {"delayMs", delayMs}};
        };
        const QJsonObject none;
        const QString garbage = QStringLiteral("<html>gateway</html>");
        QTest::newRow("refused: a 4xx with a body")
            << fail << rule(400, QJsonObject{{"success", false}, {"message", "Stake refused for this test"}}) << false
            << false << "Stake refused for this test" << int(Outcome::Refused) << 0;
        QTest::newRow("refused: success not true")
            << fail << rule(200, QJsonObject{{"success", false}, {"message", "Draw closed for this test"}}) << false
            << false << "Draw closed for this test" << int(Outcome::Refused) << 0;
        QTest::newRow("refused by the backend: stakes above the balance")
            << QString() << none << true << false << "Insufficient balance" << int(Outcome::Refused) << 0;
        QTest::newRow("unknown: a 5xx with a body after the ticket was stored")
            << alter << rule(500, QJsonObject{{"success", false}, {"message", "Fault after commit"}}) << false << false
            << "Fault after commit" << int(Outcome::Unknown) << 1;
        QTest::newRow("unknown: a status without a body")
            << fail << rule(502, QJsonValue::Null) << false << false << "Server error (HTTP 502)" << int(Outcome::Unknown)
            << 0;
        QTest::newRow("unknown: every reply dropped after the ticket was stored")
            << drop << QJsonObject{{"method", "POST"}, {"path", wheelcases::kConfirm}, {"count", 5}} << false << false
            << QString() << int(Outcome::Unknown) << 1;
        QTest::newRow("unknown: a reply that does not read")
            << fail << rule(200, garbage) << false << false << "Bet placement failed" << int(Outcome::Unknown) << 0;
        QTest::newRow("unknown: no reply in time")
            << QString() << none << false << true << "No answer in time" << int(Outcome::Unknown) << -1;
        QTest::newRow("unknown, after the next round's check")
            << fail << rule(200, garbage, 6000) << false << false << "Bet placement failed"
            << int(Outcome::SettledMeanwhile) << 0;
        QTest::newRow("accepted with an unreadable balance")
            << fail
            << rule(200, QJsonObject{{"success", true}, {"data", QJsonObject{{"ticketId", "77"}, {"balance", "n/a"}}}})
            << false << false << QString() << int(Outcome::Accepted) << -1;
    }
    void failedTicket()
    {
        QFETCH(QString, hook);
        QFETCH(QJsonObject, fail);
        QFETCH(bool, overBalance);
        QFETCH(bool, frozen);
        QFETCH(QString, message);
        QFETCH(int, outcome);
        QFETCH(int, stored);
        const auto expected = Outcome(outcome);
        const QString betting = QStringLiteral("Please Bet To Start Game. Minimum Bet=5");
        auto *screen = openChecked();
        QVERIFY(screen);
        // The slow reply must come after the next round's check at 53 and well before its 10.
        QVERIFY(expected == Outcome::SettledMeanwhile ? pauseBetween(25, 35) : pauseBetween(15, 45));
        QTRY_VERIFY_WITH_TIMEOUT(!roundFlags<G>().betsLocked, 10000); // the entry's check has answered
        auto &bets = lookup<WheelBetCubit<G>>();
        auto &balance = lookup<BalanceCubit>();
        const double backendBefore = backendBalance();
        QVERIFY(backendBefore > 0);
        if (overBalance) {
            // The balance shown is older than the backend's: the terminal lets the stakes through.
            session().balance = backendBefore + 100000;
            balance.updateBalance(session().balance);
            QTest::mouseClick(screen->chips(), Qt::LeftButton, {}, screen->chips()->cellRect(4).center().toPoint());
            QCOMPARE(bets.state().currentChipValue, 1000);
            for (int n = 0; n <= 9 && bets.state().totalAmount <= backendBefore; ++n)
                stake(screen, QString::number(n), 5);
            QVERIFY(bets.state().totalAmount > backendBefore);
        } else {
            stake(screen, "8", 3);
        }
        const WheelBets staked = bets.state().bets;
        const double shownStaked = balance.shownBalance();
        forceWinner(0, 1); // where the stakes did go in, a loss
        const int from = int(requests().size());
        if (!hook.isEmpty())
            backend_.hook("POST", hook, fail);
        QTimer thaw;
        if (frozen) {
            // Stopped until after the ticket's time-out, answering again for the balance read after it.
            DioClient::instance().setDefaultTimeout(std::chrono::milliseconds(3000));
            DioClient::instance().dio().clearConnectionCache();
            thaw.setSingleShot(true);
            QObject::connect(&thaw, &QTimer::timeout, [this] { backend_.thaw(); });
            backend_.freeze();
            thaw.start(3500);
        }
        QAbstractButton *betOk = screen->rightsideButtons()->button(RightsideButtons::BetOk);
        QTest::mouseClick(betOk, Qt::LeftButton);
        // Through the draw to the next round's check, which answers well before the slow reply.
        if (expected == Outcome::SettledMeanwhile)
            QVERIFY(stepTo(50));

        if (expected == Outcome::Accepted) {
            QTRY_VERIFY(roundFlags<G>().ticketConfirmed);
            QVERIFY(roundFlags<G>().betsLocked);
            QCOMPARE(screen->topPanel()->text(TopPanel::Ticket), QStringLiteral("77"));
            QVERIFY(stepTo(pauseRounds() - 1)); // the line follows the flags with the next countdown value
            QTRY_COMPARE(screen->messagebox()->text(), QStringLiteral("Bet Placed Successfully ..."));
            return;
        }
        if (!message.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(screen->messagebox()->text(), message, 10000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(bets.state().bets.isEmpty(), 10000);
        DioClient::instance().setDefaultTimeout(DioClient::kDefaultTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!roundFlags<G>().betOkBusy, 4000);
        switch (expected) {
        case Outcome::Refused:
            // Open: the stakes may be sent again or taken back.
            QVERIFY(!roundFlags<G>().betsLocked);
            QCOMPARE(bets.state().bets, staked);
            QTRY_COMPARE_WITH_TIMEOUT(screen->messagebox()->text(), betting, 5000);
            QTest::mouseClick(screen->rightsideButtons()->button(RightsideButtons::Cancel), Qt::LeftButton);
            QVERIFY(bets.state().bets.isEmpty());
            QCOMPARE(balance.shownBalance(), shownStaked + staked.total());
            break;
        case Outcome::Unknown: {
            // Closed: neither sent again nor given back; the balance read after the failure stands.
            QVERIFY(roundFlags<G>().betsLocked);
            const auto sent = tickets(G::id, from).size();
            QTest::mouseClick(betOk, Qt::LeftButton);
            QTest::mouseClick(screen->rightsideButtons()->button(RightsideButtons::Cancel), Qt::LeftButton);
            QTest::mouseClick(screen->rightsideButtons()->button(RightsideButtons::PreviousCancel), Qt::LeftButton);
            QVERIFY(bets.state().bets.isEmpty());
            QVERIFY(idle());
            QCOMPARE(tickets(G::id, from).size(), sent);
            // One ticket stored, or none: the backend's balance tells.
            const double backend = backendBalance();
            if (stored == 1)
                QCOMPARE(backend, backendBefore - staked.total());
            else if (stored == 0)
                QCOMPARE(backend, backendBefore);
            QTRY_COMPARE(shownBalanceText(screen), money(backend));
            // The next round's check opens betting again; the balance stays the backend's.
            QVERIFY(stepTo(50));
            QTRY_VERIFY_WITH_TIMEOUT(!roundFlags<G>().betsLocked, 10000);
            QCOMPARE(shownBalanceText(screen), money(backendBalance()));
            break;
        }
        case Outcome::SettledMeanwhile:
            // The check of the next round has settled the stakes; the late failure closes nothing.
            QVERIFY(!roundFlags<G>().betsLocked);
            QVERIFY(bets.state().bets.isEmpty());
            pauseRounds();
            if (shownCountdown().value_or(0) > 10) {
                stake(screen, "4", 1);
                QCOMPARE(bets.state().bets.value("4"), 10);
            }
            break;
        case Outcome::Accepted:
            break;
        }
    }

    // A reply slower than the Bet OK's busy mark: the table stays closed until it comes, so
    // neither a second Bet OK nor Cancel nor a chip acts; the backend stores one ticket.
    void slowReplyKeepsTheTableClosed()
    {
        auto *screen = openWithBettingOpen();
        QVERIFY(screen);
        auto &bets = lookup<WheelBetCubit<G>>();
        stake(screen, "6", 2);
        forceWinner(0, 1);
        const double backendBefore = backendBalance();
        const int from = int(requests().size());
        backend_.hook("POST", "/test/alter-reply", {{"path", wheelcases::kConfirm}, {"delayMs", 4500}});
        QTest::mouseClick(screen->rightsideButtons()->button(RightsideButtons::BetOk), Qt::LeftButton);
        QVERIFY(roundFlags<G>().betsLocked);
        QTRY_VERIFY_WITH_TIMEOUT(!roundFlags<G>().betOkBusy, 5000);
        QTest::mouseClick(screen->rightsideButtons()->button(RightsideButtons::BetOk), Qt::LeftButton);
        QTest::mouseClick(screen->rightsideButtons()->button(RightsideButtons::Cancel), Qt::LeftButton);
        tapNumber(screen->bettingScreen(), "2");
        QCOMPARE(bets.state().bets, WheelBets({{"6", 20}}));
        QTRY_VERIFY_WITH_TIMEOUT(roundFlags<G>().ticketConfirmed, 10000);
        QCOMPARE(tickets(G::id, from).size(), 1);
        QCOMPARE(backendBalance(), backendBefore - 20);
        QTRY_COMPARE(shownBalanceText(screen), money(backendBalance()));
    }

    // A balance read from the backend (the silent sign-in after an unknown outcome, or its retry)
    // while stakes lie on the table: shown is the backend's less those stakes, and Cancel gives
    // them back once.
    void balanceReadWithStakesOnTheTable()
    {
        auto *screen = openWithBettingOpen();
        QVERIFY(screen);
        stake(screen, "3", 3);
        const double backend = backendBalance();
        test::awaitTask(lookup<AuthCubit>().refreshBalance());
        QCOMPARE(shownBalanceText(screen), money(backend - 30));
        QTest::mouseClick(screen->rightsideButtons()->button(RightsideButtons::Cancel), Qt::LeftButton);
        QCOMPARE(shownBalanceText(screen), money(backend));
    }

    // The automatic Bet OK comes at the first count of 11 or below that finds betting open, also
    // when 11 itself never arrives; stakes placed after it go back when betting closes.
    void automaticBetOkAroundElevenData()
    {
        QTest::addColumn<bool>("skipped");
        QTest::newRow("11 and 10 skipped after a reconnect") << true;
        QTest::newRow("stakes placed after the automatic Bet OK") << false;
    }
    void automaticBetOkAroundEleven()
    {
        QFETCH(bool, skipped);
        auto *screen = openWithBettingOpen();
        QVERIFY(screen);
        auto &bets = lookup<WheelBetCubit<G>>();
        forceWinner(0, 1);
        const int from = int(requests().size());
        const QString before = shownBalanceText(screen);
        if (skipped) {
            stake(screen, "9", 2);
            sendCountdown(12);
            sendCountdown(9);
            QVERIFY(roundFlags<G>().ticketSent);
            QTRY_COMPARE(tickets(G::id, from).size(), 1);
            QCOMPARE(tickets(G::id, from).first().value("bets").toObject(), QJsonObject({{"9", 20}}));
            QTRY_VERIFY(roundFlags<G>().ticketConfirmed);
            QTRY_COMPARE(shownBalanceText(screen), money(backendBalance()));
        } else {
            sendCountdown(11); // nothing staked: nothing sent
            stake(screen, "4", 2);
            sendCountdown(10);
            QVERIFY(bets.state().bets.isEmpty());
            QCOMPARE(shownBalanceText(screen), before);
            QCOMPARE(tickets(G::id, from).size(), 0);
        }
    }

    // Betting opens on entering the screen only once the entry's last-bet check has answered.
    void entryCheckOpensBetting()
    {
        QVERIFY(pauseBetween(15, 45));
        const QString check = QStringLiteral("/api/game/checkLastBet/%1").arg(G::id);
        backend_.hook("POST", "/test/alter-reply", {{"method", "GET"}, {"path", check}, {"delayMs", 1500}});
        auto *screen = openChecked();
        QVERIFY(screen);
        auto &bets = lookup<WheelBetCubit<G>>();
        tapNumber(screen->bettingScreen(), "5");
        QVERIFY(bets.state().bets.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!roundFlags<G>().betsLocked, 10000);
        tapNumber(screen->bettingScreen(), "5");
        QCOMPARE(bets.state().bets.value("5"), 10);
    }

    // A screen left while its entry check is out does not leave betting closed behind it.
    void leavingDuringTheEntryCheck()
    {
        QVERIFY(pauseBetween(15, 45));
        const QString check = QStringLiteral("/api/game/checkLastBet/%1").arg(G::id);
        backend_.hook("POST", "/test/alter-reply", {{"method", "GET"}, {"path", check}, {"delayMs", 3000}});
        auto *screen = openChecked();
        QVERIFY(screen);
        QVERIFY(roundFlags<G>().betsLocked);
        closeGame(screen);
        QTRY_VERIFY(!roundFlags<G>().betsLocked); // once the closed screen is gone
    }

    // A draw's number that comes after the countdown's 0: nothing spins at 0 (not the last round's
    // number either); the wheel spins when it arrives and rests on it.
    void drawNumberAfterZero()
    {
        auto *screen = openWithBettingOpen();
        QVERIFY(screen);
        // A draw passed on the way here may still be spinning.
        QTRY_VERIFY_WITH_TIMEOUT(!wheelMoving(), 15000);
        QVERIFY(!wheelLabel().isEmpty());
        const int winner = (wheelLabel().toInt() + 3) % 10;
        forceWinner(winner, 1);
        backend_.hook("POST", "/test/hold-winner", {{"gameId", G::id}});
        QVERIFY(stepTo(0, false));
        // A spin would start on this turn or after one read of the pending-win store.
        QTest::qWait(300);
        QVERIFY(!wheelMoving());
        backend_.hook("POST", "/test/release-winner", {{"gameId", G::id}});
        QTRY_VERIFY(wheelMoving());
        QTRY_VERIFY_WITH_TIMEOUT(!wheelMoving(), 10000);
        QCOMPARE(wheelLabel(), QString::number(winner));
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
            QVERIFY(stepTo(5));
            test::awaitTask(GameBlockDBHelper::setGameValue(QString(G::blockKey), "9", QStringLiteral("1")));
            QVERIFY(stepTo(50));
            QTRY_VERIFY_WITH_TIMEOUT(screen->isPrevBetBlinking(), 10000);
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
            QTRY_VERIFY_WITH_TIMEOUT(!wheelMoving(), 15000); // a draw passed on the way here
            QVERIFY(!wheelLabel().isEmpty());
            const int winner = (wheelLabel().toInt() + 3) % 10;
            const QString number = QString::number(winner);
            stake(screen, number, 5);
            stake(screen, QString::number((winner + 1) % 10), 2);
            stake(screen, QString::number((winner + 5) % 10), 1);
            shoot(screen, name + QStringLiteral("_betting"));
            forceWinner(winner, 3);
            QVERIFY(placeTicket(screen));

            // The spin at 0 ends on the forced number.
            QVERIFY(stepTo(0));
            QTRY_VERIFY(wheelMoving());
            QTest::qWait(1500); // the picture half-way through the spin
            shoot(screen, name + QStringLiteral("_spinning"));
            QTRY_VERIFY_WITH_TIMEOUT(!wheelMoving(), 10000);
            QCOMPARE(wheelLabel(), number);

            // The win at 53: Take blinks, the win sound plays, the number is held.
            QVERIFY(stepTo(50));
            QTRY_VERIFY_WITH_TIMEOUT(roundFlags<G>().takePending, 10000);
            QVERIFY(screen->isTakeBlinking());
            QVERIFY(roundFlags<G>().betsLocked);
            QTRY_VERIFY(AudioHelper::instance().lastVoice(Sound::winSound).has_value()); // the audio engine answers later
            QTRY_COMPARE(pendingWin(), std::optional<QString>(number));
            const QString won = QString::number(50 * 9 * 3);
            QCOMPARE(screen->topPanel()->text(TopPanel::Win), won);
            QVERIFY(stepTo(49)); // the line follows the flags with the next countdown value
            QTRY_COMPARE(screen->messagebox()->text(), QStringLiteral("Congratulations You Won ..."));
            QVERIFY(pauseBetween(20, 45));
            shoot(screen, name + QStringLiteral("_win"));

            // Another draw while the win waits: no spin, the wheel keeps the won number.
            forceWinner((winner + 4) % 10, 1);
            QVERIFY(stepTo(0));
            QTest::qWait(300); // a spin would start on this turn or after one read of the store
            QVERIFY(!wheelMoving());
            QCOMPARE(wheelLabel(), number);

            // A restart: flags start false, the entry puts the wheel on the won number at once and
            // the entry's check shows the win again.
            closeGame(screen);
            roundState<G>().reset();
            app_->roundEngines().wheel<G>().reset();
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
            QVERIFY(idle());
            QCOMPARE(requestsTo(wheelcases::kClaim, from), 1);
    }
};

} // namespace tarvo::test
