#include "round/roundstate.h"
#include "app/ui/myapp.h"
#include "widgets/navigator.h"
#include "apphost.h"
#include "awaittask.h"
#include "core/registry.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "roulette/messageline.h"
#include "roulette/ui/game3screen.h"
#include "roulette/ui/game4screen.h"
#include "roulette/ui/roulettetable.h"
#include "services/animation/rivemanagers.h"
#include "services/audio/audiohelper.h"
#include "services/gameblockdbhelper.h"
#include "account/balancecubit.h"
#include "lobby/ui/gameselection.h"
#include "lobby/ui/loginscreen.h"
#include "testbackend.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace tarvo;

namespace {

template <class G>
using ScreenOf = std::conditional_t<std::is_same_v<G, Game3>, Game3Screen, game4Screen>;

// The non-idle timeline the game's wheel plays, or empty.
template <class G>
QString playingTimeline()
{
    for (const auto &[name, controller] : RiveManager<G>::instance().timelineControllers())
        if (name != QLatin1String("Idle") && controller->isAttached())
            return name;
    return {};
}

template <class G>
std::optional<int> countdownOf()
{
    if (const auto *loaded = std::get_if<TimerStateLoaded<G>>(&lookup<TimerCubit<G>>().state()))
        return loaded->countdown;
    return std::nullopt;
}

template <class G>
QString storedTicket()
{
    const auto *loaded = std::get_if<StoreTicketLoaded>(&lookup<StoreTicketCubit<G>>().state());
    return loaded ? loaded->ticketId : QString();
}

void tap(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// The pending-win entry as the file holds it at this moment, read beside the store's own connection.
QString storedOnDisk(const QString &key)
{
    const QString name = QStringLiteral("probe");
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(GameBlockDBHelper::databasePath());
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT value FROM games WHERE key = ?"));
            q.addBindValue(key);
            if (q.exec() && q.next())
                value = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// Holds the write lock of the store's file from a connection beside the store's own: the store
// still reads, and its writes wait (up to SQLite's busy time-out) until the lock goes.
class StoreWriteLock {
public:
    StoreWriteLock()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(GameBlockDBHelper::databasePath());
        held_ = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~StoreWriteLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name());
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name());
    }
    bool held() const { return held_; }

private:
    static QString name() { return QStringLiteral("holder"); }
    bool held_ = false;
};

} // namespace

// The two roulette screens driven through their real widgets against the reference backend.
class TestRouletteScreens : public QObject {
    Q_OBJECT
    test::TempUserFolders folders_;
    QTemporaryDir blockDir_;
    test::TestBackend backend_{test::TestBackend::Options{.tickMs = 120}};
    std::unique_ptr<MyApp> app_;
    int users_ = 0;
    QString user_;

    Navigator *navigator() const { return app_->navigator(); }

    double backendBalance()
    {
        const QString out = backend_.admin({"balance", "--username", user_});
        return QJsonDocument::fromJson(out.toUtf8()).object().value("balance").toDouble(-1);
    }

    void nextWinner(int gameId, const QString &number)
    {
        backend_.hook("POST", "/test/next-winner", {{"gameId", gameId}, {"winningNumber", number}});
    }
    int pauseRounds()
    {
        return backend_.hook("POST", "/test/pause-rounds").toObject()["data"].toObject()["countdown"].toInt();
    }
    void resumeRounds() { backend_.hook("POST", "/test/resume-rounds"); }

    // Steps the paused round clock on to `target` (through the draw when it lies behind, 0 being
    // the draw) and waits until the screen of G has that count. A draw's number reaches the
    // screen before any count of the next round is sent, as with a clock of whole seconds.
    template <class G>
    bool stepTo(int target)
    {
        int now = pauseRounds();
        if (target != 0 && now <= target) {
            if (!stepTo<G>(0))
                return false;
            now = 60;
        }
        int numbers = 0;
        const auto counted = lookup<WinningNumberCubit<G>>().listen([&numbers](const auto &) { ++numbers; });
        const QJsonValue reply = backend_.hook("POST", "/test/tick-rounds", {{"count", now - target}});
        if (reply.toObject()["data"].toObject()["countdown"].toInt() != (target == 0 ? 60 : target))
            return false;
        return QTest::qWaitFor([&] { return countdownOf<G>() == target && (target != 0 || numbers > 0); }, 10000);
    }

    // The round containers go down with the app: stop the clock and let every request the
    // terminal has in flight be answered first.
    void settle()
    {
        pauseRounds();
        auto inFlight = [] {
            for (QNetworkReply *r : DioClient::instance().dio().findChildren<QNetworkReply *>())
                if (!r->isFinished())
                    return true;
            return false;
        };
        QTRY_VERIFY(!inFlight());
        QCoreApplication::processEvents();
    }

    // A new retailer, signed in through the login screen; the lobby shows.
    bool signIn(double balance)
    {
        user_ = QStringLiteral("TA77%1").arg(++users_, 2, 10, QLatin1Char('0'));
        if (backend_.admin({"create-user", "--username", user_, "--password", "pw-" + user_, "--role", "retailer",
                            "--balance", QString::number(balance)})
                .isNull())
            return false;
        return signInAgain();
    }
    bool signInAgain()
    {
        auto *login = app_->findChild<LoginScreen *>();
        login->userField()->setText(user_.mid(2));
        login->passwordField()->setText("pw-" + user_);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        return QTest::qWaitFor([this] { return navigator()->depth() == 2; }, 10000);
    }

    // The game's lobby card opens its screen.
    template <class G>
    ScreenOf<G> *openScreen()
    {
        auto *lobby = qobject_cast<GameSelection *>(navigator()->top());
        if (!lobby)
            return nullptr;
        lobby->card(G::index - 1)->click();
        return qobject_cast<ScreenOf<G> *>(navigator()->top());
    }

    // Stops the round clock while betting is open on the screen of G, at a count from 15 to 50.
    template <class G>
    bool pauseWhileBettingOpen()
    {
        if (!QTest::qWaitFor([] { return countdownOf<G>().has_value(); }, 10000))
            return false;
        const int now = pauseRounds();
        // One step at least, so the screen has the count the clock stands at.
        if (!stepTo<G>(now > 15 && now <= 50 ? now - 1 : 40))
            return false;
        return QTest::qWaitFor([] { return !roundFlags<G>().betsLocked && !roundFlags<G>().takePending; }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(blockDir_.isValid());
        GameBlockDBHelper::setDirectoryForTesting(blockDir_.path());
        QVERIFY2(backend_.start(), qPrintable(backend_.error()));
        test::awaitTask(AudioHelper::instance().initialize());
        test::awaitTask(Single0riveManager::instance().initialize());
        test::awaitTask(Double0Game4RiveManager::instance().initialize());
    }

    void init()
    {
        roundState<Game3>().reset();
        roundState<Game4>().reset();
        DioClient::instance().cookieJar().clear();
        app_ = test::showApp(backend_.origin(), backend_.caFile(), 1366, 768);
        QVERIFY(app_);
    }

    void cleanup()
    {
        settle();
        backend_.hook("POST", "/test/clear-hooks");
        resumeRounds();
        app_.reset();
        // The closed screen stops its sounds on a later turn of the event loop; let them end.
        QTRY_COMPARE(AudioHelper::instance().engine().pendingOperations(), 0);
    }

    void cleanupTestCase() { GameBlockDBHelper::setDirectoryForTesting(QString()); }

    // A stake confirmed with Bet OK wins: the number blinks, Take blinks, Take claims once and
    // the balance is the backend's to the paisa.
    void betOkWinAndTake_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("spin");
        QTest::addColumn<QString>("held");
        QTest::newRow("Game3") << 3 << 17 << "Timeline 17" << "flash 17";
        QTest::newRow("Game4 00") << 4 << 37 << "Timeline 00" << "00 flash";
    }
    void betOkWinAndTake() { forGame(&TestRouletteScreens::betOkWinAndTakeOf<Game3>, &TestRouletteScreens::betOkWinAndTakeOf<Game4>); }

    // A lost ticket clears the table, reopens betting and deletes a left-behind pending win;
    // Previous Bet places the stakes again. Stakes left unconfirmed go out at 11 by themselves.
    void lossThenPreviousBetThenAutomaticBetOk_data() { addGames(); }
    void lossThenPreviousBetThenAutomaticBetOk()
    {
        forGame(&TestRouletteScreens::lossOf<Game3>, &TestRouletteScreens::lossOf<Game4>);
    }

    // Taps and holds on the real table's spots place chips of every kind; Bet OK sends one
    // ticket the backend accepts; while locked no press places anything.
    void tableTapsAndHolds_data() { addGames(); }
    void tableTapsAndHolds()
    {
        forGame(&TestRouletteScreens::tableTapsOf<Game3>, &TestRouletteScreens::tableTapsOf<Game4>);
    }

    // Exit gives unconfirmed stakes back; after Bet OK it keeps them on the table.
    void exitGivesBackOnlyUnconfirmedStakes_data() { addGames(); }
    void exitGivesBackOnlyUnconfirmedStakes()
    {
        forGame(&TestRouletteScreens::exitOf<Game3>, &TestRouletteScreens::exitOf<Game4>);
    }

    // Overlay mode: a tap on the table enlarges it; at 9 it shrinks by itself and taps do nothing.
    void tableOverlayOpensOnTapAndClosesAt9_data() { addGames(); }
    void tableOverlayOpensOnTapAndClosesAt9()
    {
        forGame(&TestRouletteScreens::tableOverlayOf<Game3>, &TestRouletteScreens::tableOverlayOf<Game4>);
    }

    // The feed reads the pending-win entry before it hands on the draw's number, so the number
    // can come after the countdown's 0: the wheel spins when it arrives, and never to the last
    // round's number.
    void numberAfterZeroStillSpins_data() { addGames(); }
    void numberAfterZeroStillSpins()
    {
        forGame(&TestRouletteScreens::numberAfterZeroOf<Game3>, &TestRouletteScreens::numberAfterZeroOf<Game4>);
    }

    // A ticket that fails shows its text for 4 s. A refusal reopens betting with the stakes on
    // the table. Without an answer that proves a refusal, the balance read after it stands: the
    // stakes leave the table unrefunded and the round stays closed for its check.
    void failedTicket_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<bool>("reopens");
        QTest::addColumn<QString>("shown");
        const QJsonObject declined{{"success", false}, {"message", "Insufficient balance"}};
        for (int game : {3, 4}) {
            const QByteArray name = "Game" + QByteArray::number(game);
            QTest::newRow(name + " refused") << game << 200 << QJsonValue(declined) << true << "Insufficient balance";
            QTest::newRow(name + " no readable answer") << game << 502 << QJsonValue() << false << "Server error (HTTP 502)";
        }
    }

    // A 5xx after the backend stored the ticket: one ticket, the balance shown is the backend's,
    // nothing is sent again or given back, and betting stays closed through the next round's
    // 54 (Game3) until the result check.
    void faultAfterCommitKeepsTheRoundClosed_data() { addGames(); }
    void faultAfterCommitKeepsTheRoundClosed()
    {
        forGame(&TestRouletteScreens::faultAfterCommitOf<Game3>, &TestRouletteScreens::faultAfterCommitOf<Game4>);
    }

    // The Bet OK's busy mark ends 3 s later also when the screen was left meanwhile.
    void betOkBusyEndsAfterLeaving_data() { addGames(); }
    void betOkBusyEndsAfterLeaving()
    {
        forGame(&TestRouletteScreens::betOkBusyAfterLeavingOf<Game3>, &TestRouletteScreens::betOkBusyAfterLeavingOf<Game4>);
    }

    // Betting opens on entering a screen only once the entry's result check has answered.
    void entryCheckOpensBetting_data() { addGames(); }
    void entryCheckOpensBetting()
    {
        forGame(&TestRouletteScreens::entryCheckOf<Game3>, &TestRouletteScreens::entryCheckOf<Game4>);
    }

    // Exit while the entry's check is out does not leave betting closed behind the screen.
    void exitDuringTheEntryCheck_data() { addGames(); }
    void exitDuringTheEntryCheck()
    {
        forGame(&TestRouletteScreens::entryCheckOf<Game3, true>, &TestRouletteScreens::entryCheckOf<Game4, true>);
    }

    // Game4 keeps its overlay containers for the run: an opening screen shows the table, not a
    // wheel overlay left from an earlier visit.
    void game4WheelOverlayHiddenOnOpening()
    {
        QVERIFY(signIn(1000));
        lookup<OverlayCubit<Game4, WheelOverlay>>().showOverlay();
        auto *screen = openScreen<Game4>();
        QVERIFY(screen);
        QVERIFY(!(lookup<OverlayCubit<Game4, WheelOverlay>>().state()));
    }
    void failedTicket() { forGame(&TestRouletteScreens::failedTicketOf<Game3>, &TestRouletteScreens::failedTicketOf<Game4>); }

private:
    using Case = void (TestRouletteScreens::*)();
    void forGame(Case game3, Case game4)
    {
        QFETCH(int, game);
        (this->*(game == 3 ? game3 : game4))();
    }
    static void addGames()
    {
        QTest::addColumn<int>("game");
        QTest::newRow("Game3") << 3;
        QTest::newRow("Game4") << 4;
    }

    template <class G>
    void betOkWinAndTakeOf()
    {
        QFETCH(int, number);
        QFETCH(QString, spin);
        QFETCH(QString, held);
        QVERIFY(signIn(5000));
        auto *screen = openScreen<G>();
        QVERIFY(screen);
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        auto &bets = lookup<RouletteBetCubit<G>>();
        QVERIFY(pauseWhileBettingOpen<G>());
        QCOMPARE(screen->messageLine()->text(), kPleaseBetText);

        bets.placeBet(number, 10);
        QTRY_VERIFY(screen->betOkButton()->handle().isBlinking());
        QCOMPARE(screen->totalBet()->text(), QStringLiteral("10"));
        nextWinner(G::id, winningNumberText(number));
        tap(screen->betOkButton());
        QVERIFY(roundFlags<G>().betsLocked);
        QVERIFY(!screen->betOkButton()->handle().isBlinking());
        QTRY_VERIFY(!storedTicket<G>().isEmpty());
        QCOMPARE(backendBalance(), 4990.0);
        QTRY_COMPARE(session().balance, 4990.0);

        // Every timeline the wheel plays from here on, sampled often enough to see a 5.5 s spin
        // however late the test gets to look.
        QStringList played;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&played] {
            if (const QString t = playingTimeline<G>(); !t.isEmpty() && (played.isEmpty() || played.last() != t))
                played << t;
        });
        sampler.start(10);
        // The wheel overlay covers the draw; the wheel spins to the number at 0.
        QVERIFY(stepTo<G>(1));
        QTRY_VERIFY(screen->isWheelEnlarged());
        QVERIFY(stepTo<G>(0));
        QTRY_VERIFY2_WITH_TIMEOUT(played.contains(spin), qPrintable(played.join(QStringLiteral(", "))), 15000);

        // The win shows only once its number is stored: the file holds it when Take starts to blink.
        bool shown = false;
        QString storedWhenShown;
        QObject probe;
        QObject::connect(&screen->engine(), &RouletteEngineSignals::changed, &probe, [&] {
            if (!shown && roundFlags<G>().takePending) {
                shown = true;
                storedWhenShown = storedOnDisk(QString(G::blockKey));
            }
        });
        {
            // While the store cannot write, the check's answer shows no win.
            StoreWriteLock lock;
            QVERIFY(lock.held());
            QVERIFY(stepTo<G>(RouletteFlowTraits<G>::checkAt));
            QTRY_VERIFY(std::holds_alternative<ChecklastbetStateLoaded<G>>(lookup<ChecklastbetCubit<G>>().state()));
            QVERIFY(!roundFlags<G>().takePending);
            QVERIFY(!screen->takeButton()->handle().isBlinking());
        }
        QTRY_VERIFY(shown);
        QCOMPARE(storedWhenShown, winningNumberText(number));
        sampler.stop();
        QVERIFY(screen->takeButton()->handle().isBlinking());
        QVERIFY(stepTo<G>(51));
        QTRY_VERIFY(!screen->isWheelEnlarged());
        QCOMPARE(screen->messageLine()->text(), kYouWonText);
        const std::optional<QString> stored = test::awaitTask(GameBlockDBHelper::getGameValue(QString(G::blockKey)));
        QCOMPARE(stored.value_or(QString()), winningNumberText(number));
        QVERIFY(bets.blinkingNumbers().count(number));

        // The win stays through the next round: the wheel flashes the held number.
        QVERIFY(stepTo<G>(0));
        QTRY_COMPARE(playingTimeline<G>(), held);
        QVERIFY(roundFlags<G>().takePending);

        // A restart with the win untaken: the wheel shows the held number at once and the
        // opening check finds the win again. The app goes down mid-round, after the round's
        // queries have been answered (their containers go with it).
        QVERIFY(stepTo<G>(40));
        settle();
        app_.reset();
        roundState<G>().reset();
        RiveManager<G>::instance().playTimeline(QStringLiteral("rest"));
        app_ = test::showApp(backend_.origin(), backend_.caFile(), 1366, 768);
        QVERIFY(app_ && signInAgain());
        screen = openScreen<G>();
        QTRY_COMPARE_WITH_TIMEOUT(playingTimeline<G>(), held, 3000);
        QTRY_VERIFY(roundFlags<G>().takePending);
        QVERIFY(screen->takeButton()->handle().isBlinking());

        const double before = session().balance;
        tap(screen->takeButton());
        QVERIFY(!roundFlags<G>().takePending);
        QVERIFY(!screen->takeButton()->handle().isBlinking());
        QTRY_COMPARE(session().balance, before + 360.0);
        QCOMPARE(paisa(backendBalance()), paisa(session().balance));
        QTRY_VERIFY(!test::awaitTask(GameBlockDBHelper::getGameValue(QString(G::blockKey))).has_value());
        QVERIFY(lookup<RouletteBetCubit<G>>().state().numberBets.isEmpty());
        // A second Take claims nothing.
        tap(screen->takeButton());
        settle();
        QCOMPARE(paisa(backendBalance()), paisa(session().balance));
    }

    template <class G>
    void lossOf()
    {
        QVERIFY(signIn(5000));
        auto *screen = openScreen<G>();
        auto &bets = lookup<RouletteBetCubit<G>>();
        QVERIFY(pauseWhileBettingOpen<G>());
        bets.placeBet(5, 50);
        bets.placeBet(4000000 + 13, 100); // RED
        nextWinner(G::id, QStringLiteral("2"));
        tap(screen->betOkButton());
        QTRY_VERIFY(!storedTicket<G>().isEmpty());
        // A pending-win entry left behind by a crash between claim and delete.
        test::awaitTask(GameBlockDBHelper::setGameValue(QString(G::blockKey), QStringLiteral("9")));
        const BetMap staked = bets.state().numberBets;

        QVERIFY(stepTo<G>(RouletteFlowTraits<G>::checkAt));
        QTRY_VERIFY(storedTicket<G>().isEmpty());
        QVERIFY(bets.state().numberBets.isEmpty());
        QVERIFY(!roundFlags<G>().betsLocked && !roundFlags<G>().takePending);
        QVERIFY(!screen->takeButton()->handle().isBlinking());
        QVERIFY(screen->previousBetButton()->handle().isBlinking());
        QTRY_VERIFY(!test::awaitTask(GameBlockDBHelper::getGameValue(QString(G::blockKey))).has_value());
        // Game4 shares 100 on RED as 18 × 5.5555556: the backend keeps the sub-paisa rest.
        QCOMPARE(paisa(backendBalance()), paisa(4850.0));

        QVERIFY(pauseWhileBettingOpen<G>());
        QVERIFY(screen->previousBetButton()->handle().isBlinking());
        tap(screen->previousBetButton());
        QCOMPARE(bets.state().numberBets, staked);
        QCOMPARE(paisa(session().balance), paisa(4700.0));
        QVERIFY(!screen->previousBetButton()->handle().isBlinking());
        QVERIFY(screen->betOkButton()->handle().isBlinking());

        // Not confirmed by hand: the countdown sends the ticket at 11.
        // The stepped clock outruns Bet OK's 3 s guard of the first ticket (wall time); a real
        // round never does.
        QTRY_VERIFY(!roundFlags<G>().betOkBusy);
        const int tickets = ticketRequests();
        QVERIFY(stepTo<G>(11));
        QTRY_VERIFY(!storedTicket<G>().isEmpty());
        QCOMPARE(ticketRequests(), tickets + 1);
        QVERIFY(roundFlags<G>().betsLocked);
        QCOMPARE(paisa(backendBalance()), paisa(4700.0));
    }

    // The window point at the centre of the first spot of `kind` that `matches`.
    template <class G>
    std::optional<QPoint> spotPoint(ScreenOf<G> *screen, tablelayout::SpotKind kind,
                                    std::function<bool(const tablelayout::SpotPlace &)> matches, int *key)
    {
        auto *table = static_cast<RouletteTable<G> *>(screen->table());
        for (const auto &spot : table->spots()) {
            if (spot.place.kind != kind || !matches(spot.place))
                continue;
            *key = spot.key;
            const QPointF centre = spot.place.rect.center() + table->tableBox().topLeft();
            return table->mapTo(app_.get(), centre.toPoint());
        }
        return std::nullopt;
    }
    void pressAt(QPoint p, int holdMs)
    {
        QTest::mousePress(app_->windowHandle(), Qt::LeftButton, {}, p);
        QTest::qWait(holdMs);
        QTest::mouseRelease(app_->windowHandle(), Qt::LeftButton, {}, p);
    }

    template <class G>
    void tableTapsOf()
    {
        using tablelayout::SpotKind;
        QVERIFY(signIn(5000));
        auto *screen = openScreen<G>();
        QVERIFY(screen && QTest::qWaitForWindowExposed(screen));
        auto &bets = lookup<RouletteBetCubit<G>>();
        QVERIFY(pauseWhileBettingOpen<G>());
        // Overlay mode: the first tap enlarges the table, the chips go on the enlarged one.
        tap(screen->tableTapArea());
        QVERIFY(screen->isTableEnlarged());
        QTRY_VERIFY(!screen->isAnimating());

        struct Kind {
            SpotKind kind;
            std::function<bool(const tablelayout::SpotPlace &)> matches;
        };
        const Kind kinds[] = {
            {SpotKind::Straight, [](const auto &p) { return p.numbers == std::vector<int>{17}; }},
            {SpotKind::RowSplit, [](const auto &p) { return p.numbers.size() == 2; }},
            {SpotKind::Quad, [](const auto &p) { return p.numbers.size() == 4; }},
            {SpotKind::Dozen, [](const auto &p) { return p.groupId == 2; }},
            {SpotKind::EvenMoney, [](const auto &p) { return p.groupId == 13; }},
        };
        for (const Kind &k : kinds) {
            int key = 0;
            const std::optional<QPoint> at = spotPoint<G>(screen, k.kind, k.matches, &key);
            QVERIFY(at);
            pressAt(*at, 30);
            QTRY_COMPARE(bets.state().numberBets.value(key), 10);
        }
        // A hold on 17 keeps adding chips until release.
        int straight = 0;
        const QPoint at17 = *spotPoint<G>(screen, SpotKind::Straight, kinds[0].matches, &straight);
        QTest::mousePress(app_->windowHandle(), Qt::LeftButton, {}, at17);
        QTRY_VERIFY(bets.state().numberBets.value(straight) >= 40);
        QTest::mouseRelease(app_->windowHandle(), Qt::LeftButton, {}, at17);
        const int held = bets.state().numberBets.value(straight);
        QTest::qWait(300);
        QCOMPARE(bets.state().numberBets.value(straight), held);

        const double total = bets.state().numberBets.total();
        tap(screen->overlayCloseButton());
        tap(screen->betOkButton());
        QTRY_VERIFY(!storedTicket<G>().isEmpty());
        QCOMPARE(paisa(backendBalance()), paisa(5000 - total));
        // Locked: presses place nothing.
        tap(screen->overlaySwitch()); // overlay mode off: the table takes the touches itself
        QTRY_VERIFY(!screen->isAnimating());
        const QPoint small17 = *spotPoint<G>(screen, SpotKind::Straight, kinds[0].matches, &straight);
        pressAt(small17, 30);
        pressAt(small17, 500);
        QTest::qWait(200);
        QCOMPARE(bets.state().numberBets.value(straight), held);
        QCOMPARE(bets.state().numberBets.total(), int(total));
        tap(screen->overlaySwitch());
    }

    template <class G>
    void exitOf()
    {
        QVERIFY(signIn(1000));
        auto *screen = openScreen<G>();
        auto &bets = lookup<RouletteBetCubit<G>>();
        QVERIFY(pauseWhileBettingOpen<G>());
        bets.placeBet(7, 100);
        QCOMPARE(session().balance, 900.0);
        tap(screen->topBar()->exitTile());
        QTRY_COMPARE(navigator()->depth(), 2);
        QCOMPARE(session().balance, 1000.0);
        QVERIFY(bets.state().numberBets.isEmpty());

        screen = openScreen<G>();
        bets.placeBet(7, 100);
        tap(screen->betOkButton());
        QTRY_VERIFY(!storedTicket<G>().isEmpty());
        tap(screen->topBar()->exitTile());
        QTRY_COMPARE(navigator()->depth(), 2);
        QCOMPARE(bets.state().numberBets.value(7), 100);
        QCOMPARE(session().balance, 900.0);
        QVERIFY(roundFlags<G>().betsLocked);
        // Back on the screen the stakes and the lock are as they were.
        screen = openScreen<G>();
        QCOMPARE(screen->totalBet()->text(), QStringLiteral("100"));
        tap(screen->cancelButton());
        QCOMPARE(bets.state().numberBets.value(7), 100);
    }

    template <class G>
    void tableOverlayOf()
    {
        QVERIFY(signIn(1000));
        auto *screen = openScreen<G>();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        QVERIFY(lookup<OverlayOptionCubit<G>>().state());
        QVERIFY(pauseWhileBettingOpen<G>());
        QVERIFY(screen->tableTapArea()->isVisible());
        tap(screen->tableTapArea());
        QVERIFY(screen->isTableEnlarged());
        QVERIFY(screen->dimLayer()->isVisible());
        QVERIFY(!screen->wheel()->isVisible());
        QTRY_COMPARE(screen->table()->geometry(),
                     QRectF(0.05 * screen->width(), 0.15 * screen->height(), 0.9 * screen->width(), 0.8 * screen->height())
                         .toRect());
        // The close button shrinks it; a touch on the table reaches the tap area again (not the
        // table, raised while it was enlarged) and enlarges it again.
        tap(screen->overlayCloseButton());
        QVERIFY(!screen->isTableEnlarged());
        QTRY_VERIFY(!screen->isAnimating());
        QCOMPARE(screen->childAt(screen->tableTapArea()->geometry().center()), screen->tableTapArea());
        tap(screen->tableTapArea());
        QVERIFY(screen->isTableEnlarged());
        // The overlay switch off shrinks it and leaves the table to its own touches; on again
        // enlarges it while betting is open.
        tap(screen->overlaySwitch());
        QVERIFY(!lookup<OverlayOptionCubit<G>>().state());
        QVERIFY(!screen->isTableEnlarged());
        QVERIFY(!screen->tableTapArea()->isVisible());
        tap(screen->overlaySwitch());
        QVERIFY(screen->isTableEnlarged());

        QVERIFY(stepTo<G>(9));
        QVERIFY(!screen->isTableEnlarged());
        screen->engine().tapTable();
        QVERIFY(!screen->isTableEnlarged());
    }

    template <class G>
    void numberAfterZeroOf()
    {
        auto loadNumber = [](int n) {
            if constexpr (std::is_same_v<G, Game3>)
                lookup<WinningNumberCubit<G>>().emit(WinningNumberStateLoaded<G>{n, true});
            else
                lookup<WinningNumberCubit<G>>().emit(WinningNumberStateLoaded<G>{QString::number(n), true});
        };
        QVERIFY(signIn(1000));
        loadNumber(5); // the last round's
        auto *screen = openScreen<G>();
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        QVERIFY(pauseWhileBettingOpen<G>());
        // Whatever a draw on the way here spun, the wheel rests.
        RiveManager<G>::instance().playTimeline(QStringLiteral("rest"));
        for (int c : {1, 0})
            lookup<TimerCubit<G>>().emit(TimerStateLoaded<G>{c});
        // The wheel may still be flashing the latest result it rests on; it does not spin.
        QVERIFY2(!playingTimeline<G>().startsWith(QLatin1String("Timeline")), qPrintable(playingTimeline<G>()));
        loadNumber(17);
        QCOMPARE(playingTimeline<G>(), QStringLiteral("Timeline 17"));
    }

    template <class G>
    void failedTicketOf()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(bool, reopens);
        QFETCH(QString, shown);
        QVERIFY(signIn(1000));
        auto *screen = openScreen<G>();
        auto &bets = lookup<RouletteBetCubit<G>>();
        QVERIFY(pauseWhileBettingOpen<G>());
        bets.placeBet(7, 100);
        backend_.hook("POST", "/test/fail",
                      {{"method", "POST"}, {"path", "/api/game/confirmBet"}, {"status", status}, {"body", body}, {"count", 1}});
        tap(screen->betOkButton());
        QTRY_COMPARE(screen->messageLine()->text(), shown);
        QCOMPARE(roundFlags<G>().betsLocked, !reopens);
        QCOMPARE(bets.state().numberBets.value(7), reopens ? 100 : 0);
        QCOMPARE(paisa(session().balance), paisa(reopens ? 900.0 : backendBalance()));
        QVERIFY(storedTicket<G>().isEmpty());

        tap(screen->cancelButton());
        QVERIFY(bets.state().numberBets.isEmpty());
        QCOMPARE(paisa(session().balance), paisa(reopens ? 1000.0 : backendBalance()));
        // After 4 s the line's own rules: nothing to say while the stakes wait locked.
        QTRY_COMPARE_WITH_TIMEOUT(screen->messageLine()->text(), reopens ? kPleaseBetText : QString(), 6000);
        if (!reopens) {
            // The stakes cannot be sent again while the outcome is unknown.
            const int tickets = ticketRequests();
            tap(screen->betOkButton());
            settle();
            QCOMPARE(ticketRequests(), tickets);
        } else {
            // Refused and cancelled: the stakes are back and may be placed and sent again.
            QCOMPARE(session().balance, 1000.0);
            bets.placeBet(7, 100);
            tap(screen->betOkButton());
            QTRY_VERIFY(!storedTicket<G>().isEmpty());
            QCOMPARE(paisa(backendBalance()), paisa(900.0));
        }
    }

    template <class G>
    void faultAfterCommitOf()
    {
        QVERIFY(signIn(1000));
        auto *screen = openScreen<G>();
        auto &bets = lookup<RouletteBetCubit<G>>();
        QVERIFY(pauseWhileBettingOpen<G>());
        nextWinner(G::id, QStringLiteral("1")); // a loss: the stake is not on 1
        bets.placeBet(7, 100);
        const int before = ticketRequests();
        backend_.hook("POST", "/test/alter-reply",
                      {{"path", "/api/game/confirmBet"}, {"status", 500},
                       {"body", QJsonObject{{"success", false}, {"message", "Fault after commit"}}}});
        tap(screen->betOkButton());
        QTRY_COMPARE(screen->messageLine()->text(), QStringLiteral("Fault after commit"));
        QCOMPARE(paisa(backendBalance()), paisa(900.0));
        QCOMPARE(paisa(session().balance), paisa(900.0));
        QVERIFY(bets.state().numberBets.isEmpty());
        QVERIFY(roundFlags<G>().betsLocked);
        QTRY_VERIFY_WITH_TIMEOUT(!roundFlags<G>().betOkBusy, 5000);
        tap(screen->betOkButton());
        tap(screen->cancelButton());
        settle();
        QCOMPARE(ticketRequests(), before + 1);
        QCOMPARE(paisa(session().balance), paisa(900.0));
        // 54 of the next round does not reopen betting while the outcome is unproven.
        lookup<TimerCubit<G>>().emit(TimerStateLoaded<G>{54});
        QVERIFY(roundFlags<G>().betsLocked);
        // The next round's result check settles it: betting opens, the balance is still the backend's.
        QVERIFY(stepTo<G>(40));
        QTRY_VERIFY_WITH_TIMEOUT(!roundFlags<G>().betsLocked, 10000);
        QCOMPARE(paisa(session().balance), paisa(backendBalance()));
    }

    template <class G>
    void betOkBusyAfterLeavingOf()
    {
        QVERIFY(signIn(1000));
        auto *screen = openScreen<G>();
        QVERIFY(pauseWhileBettingOpen<G>());
        lookup<RouletteBetCubit<G>>().placeBet(7, 100);
        tap(screen->betOkButton());
        QVERIFY(roundFlags<G>().betOkBusy);
        tap(screen->topBar()->exitTile());
        QTRY_COMPARE(navigator()->depth(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!roundFlags<G>().betOkBusy, 6000);
    }

    template <class G, bool exitEarly = false>
    void entryCheckOf()
    {
        QVERIFY(signIn(1000));
        // The clock stands where betting is open; the check's answer comes late.
        QVERIFY(QTest::qWaitFor([] { return countdownOf<G>().has_value(); }, 10000)); // the feed is on
        const int now = pauseRounds();
        QVERIFY(stepTo<G>(now > 15 && now <= 50 ? now - 1 : 40));
        const QString check = QStringLiteral("/api/game/checkLastBet/%1").arg(G::id);
        auto checks = [&] {
            int n = 0;
            for (const QJsonValue &r : backend_.hookData("/test/requests"))
                n += r.toObject()["path"].toString() == check;
            return n;
        };
        const int before = checks();
        backend_.hook("POST", "/test/alter-reply",
                      {{"method", "GET"}, {"path", check}, {"delayMs", exitEarly ? 5000 : 1500}});
        auto *screen = openScreen<G>();
        QVERIFY(screen);
        QTRY_VERIFY(checks() > before);
        QVERIFY(roundFlags<G>().betsLocked);
        if (exitEarly) {
            tap(screen->topBar()->exitTile());
            QTRY_COMPARE(navigator()->depth(), 2);
            QVERIFY(!roundFlags<G>().betsLocked);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!roundFlags<G>().betsLocked, 10000);
    }

    static qint64 paisa(double rupees) { return qRound64(rupees * 100); }

    int ticketRequests()
    {
        int n = 0;
        for (const QJsonValue &r : backend_.hookData("/test/requests"))
            n += r.toObject()["path"].toString() == QLatin1String("/api/game/confirmBet");
        return n;
    }
};

QTEST_MAIN(TestRouletteScreens)
#include "tst_roulettescreens.moc"
