/*
 * Runs the terminal's round feeds against a live reference backend over its real session socket
 * and checks what each container makes of the events. Timer builds one game's timer container and
 * subscribes it; RawEvents records the raw payloads of the same event from a handler registered
 * later. Together they let a test compare the states a container emitted with what the backend
 * actually sent. Backend hooks force the next winner or a socket error. The game block store
 * points at a temporary directory for the whole run, and each test that holds a result deletes it
 * again.
 */
#include "app/containers.h"
#include "awaittask.h"
#include "backendsession.h"
#include "core/registry.h"
#include "gamedispatch.h"
#include "net/dioclient.h"
#include "net/preferences.h"
#include "net/sessionsocket.h"
#include "roulette/roulettebetcubit.h"
#include "round/roundqueries.h"
#include "round/ticketcubits.h"
#include "round/timercubit.h"
#include "round/winningnumbercubit.h"
#include "services/gameblockdbhelper.h"
#include "account/balancecubit.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarvo;

namespace {

// Upper bound for every QTRY wait on the backend; the waits return as soon as their condition
// holds, so only a failing test pays it in full.
constexpr int kWaitMs = 15000;

// The timer container of game G with what it is created with.
template <class G>
struct Timer {
    // The balance the roulette bet model is built on; no other game uses it.
    BalanceCubit balance;
    // Set only for roulette games; the timer's callback keeps a raw pointer to it, and members are
    // destroyed in reverse order, so timer always goes before bets.
    std::unique_ptr<RouletteBetCubit<G>> bets;
    std::unique_ptr<TimerCubit<G>> timer;

    Timer()
    {
        // Roulette timers get a callback that stops every blinking number on the bet model, which
        // countdownTenStopsTheTablesBlinking checks; other games get the socket only.
        if constexpr (RouletteGame<G>) {
            bets = std::make_unique<RouletteBetCubit<G>>(balance);
            timer = std::make_unique<TimerCubit<G>>([b = bets.get()] { b->stopAllBlink(); }, sessionSocket());
        } else {
            timer = std::make_unique<TimerCubit<G>>(sessionSocket());
        }
        // Each game subscribes through its own initializer; any G other than Game1 to Game3 takes
        // the game4 one.
        if constexpr (std::same_as<G, Game1>)
            timer->initializeGame1TimerSocket();
        else if constexpr (std::same_as<G, Game2>)
            timer->initializeGame2TimerSocket();
        else if constexpr (std::same_as<G, Game3>)
            timer->initializeGame3TimerSocket();
        else
            timer->initializegame4TimerSocket();
    }

    int countdown() const
    {
        const auto *loaded = std::get_if<TimerStateLoaded<G>>(&timer->state());
        // -100 while no state is loaded, so a tick that reaches a check before the timer's state
        // shows as a mismatch.
        return loaded ? loaded->countdown : -100;
    }
};

// Every payload of one event as the socket delivers it, for as long as it lives.
struct RawEvents {
    // Registering in the constructor puts this handler after every handler already on the event,
    // so it sees each delivery once the containers have handled it; only the first argument, as an
    // object, is kept.
    explicit RawEvents(const QString &event)
        : id(sessionSocket().on(event, [this](const QJsonArray &args) { payloads.append(args.at(0).toObject()); }))
    {
    }
    // Unregisters on scope exit, since the handler captures this and must not run after the
    // recorder is gone.
    ~RawEvents() { sessionSocket().off(id); }
    // Declared before id, so it already exists when the constructor registers the handler that
    // appends to it.
    QList<QJsonObject> payloads;
    socketio::HandlerId id;
};

} // namespace

// The round feeds on the real session socket of the reference backend.
class TestRoundFeeds : public QObject {
    Q_OBJECT
    test::BackendSession backend_;
    // Scratch directory for the game block store, removed with the test object.
    QTemporaryDir store_;

    // Counts the socketChanged events the backend logged as accepted; each bool adds 0 or 1, and
    // tests compare the count before and after a hook.
    int acceptedSocketChanges()
    {
        int n = 0;
        for (const QJsonValue &e : backend_.events())
            n += e["event"].toString() == "socketChanged" && e["accepted"].toBool();
        return n;
    }

    void nextWinner(int gameId, const QJsonValue &number, int xValue = 1)
    {
        // Tells the backend what the next draw of gameId brings; number is a JSON value, so text
        // such as "00" passes unchanged.
        backend_.backend().hook("POST", "/test/next-winner",
                                QJsonObject{{"gameId", gameId}, {"winningNumber", number}, {"xValue", xValue}});
    }

private Q_SLOTS:
    // One socket, opened with a fresh login token, serves every test; the store directory is set
    // before any container can read a held result.
    void initTestCase()
    {
        QVERIFY2(backend_.start(), qPrintable(backend_.error()));
        const QString token = backend_.login();
        QVERIFY(!token.isEmpty());
        GameBlockDBHelper::setDirectoryForTesting(store_.path());
        createSessionSocket(token);
        QTRY_VERIFY_WITH_TIMEOUT(sessionSocket().connected(), kWaitMs);
    }

    // Tests that pause rounds rely on this to let the countdown run again for the next test, even
    // when they fail midway.
    void cleanup() { backend_.resumeRounds(); }

    void cleanupTestCase()
    {
        disposeSessionSocket();
        GameBlockDBHelper::setDirectoryForTesting({});
    }

    // The server sends odd counts as text and even ones as numbers; both give the count.
    void countdownAsTextOrNumberGivesTheSameState()
    {
        Timer<Game1> t;
        int texts = 0, numbers = 0;
        QStringList mismatches;
        // Registered after the timer's handler, so the timer's state for the event is out.
        const auto id = sessionSocket().on(QStringLiteral("countdown"), [&](const QJsonArray &args) {
            const QJsonValue value = args.at(0)[QStringLiteral("countdown")];
            texts += value.isString();
            numbers += value.isDouble();
            // Text is parsed as an int, e.g. "7" gives 7; numbers are taken as they are.
            const int sent = value.isString() ? value.toString().toInt() : value.toInt();
            if (t.countdown() != sent)
                mismatches << QStringLiteral("%1 -> %2").arg(value.toVariant().toString()).arg(t.countdown());
        });
        // Waiting for three of each kind makes sure both encodings were checked, not just
        // whichever came first.
        QTRY_VERIFY_WITH_TIMEOUT(texts >= 3 && numbers >= 3, kWaitMs);
        sessionSocket().off(id);
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(", ")));
    }

    void countdownThreeClearsOnlyItsGamesTicketSent_data()
    {
        QTest::addColumn<int>("game");
        for (int game = 1; game <= 4; ++game)
            QTest::addRow("Game%d", game) << game;
    }

    void countdownThreeClearsOnlyItsGamesTicketSent()
    {
        QFETCH(int, game);
        test::withGame(game, [&]<class G>() {
            // All four games' flags start true, so a flag cleared by the wrong game's feed shows
            // in the count below.
            for (RoundFlags *flags : {&roundFlagsStorage<Game1>(), &roundFlagsStorage<Game2>(), &roundFlagsStorage<Game3>(), &roundFlagsStorage<Game4>()})
                *flags = RoundFlags{true, true, true, true, true};
            Timer<G> t;
            QList<bool> seenAt4, seenAt3;
            auto sub = t.timer->listen([&](const auto &state) {
                const auto *loaded = std::get_if<TimerStateLoaded<G>>(&state);
                if (loaded && loaded->countdown == 4)
                    seenAt4 << roundFlags<G>().ticketSent;
                if (loaded && loaded->countdown == 3)
                    seenAt3 << roundFlags<G>().ticketSent;
            });
            // The first 3 must already see ticketSent cleared; a 4 may be missed when the
            // subscription starts after it, hence the guarded check.
            QTRY_VERIFY_WITH_TIMEOUT(!seenAt3.isEmpty(), kWaitMs);
            QCOMPARE(seenAt3.first(), false);
            if (!seenAt4.isEmpty())
                QCOMPARE(seenAt4.first(), true);
            int othersStillSent = 0;
            othersStillSent += roundFlags<Game1>().ticketSent;
            othersStillSent += roundFlags<Game2>().ticketSent;
            othersStillSent += roundFlags<Game3>().ticketSent;
            othersStillSent += roundFlags<Game4>().ticketSent;
            // Three of the four games keep ticketSent: only G's own was cleared.
            QCOMPARE(othersStillSent, 3);
            // The other flags are not the feed's business.
            QVERIFY(roundFlags<G>().betsLocked && roundFlags<G>().takePending && roundFlags<G>().ticketConfirmed
                    && roundFlags<G>().betOkBusy);
        });
    }

    void countdownTenStopsTheTablesBlinking_data()
    {
        QTest::addColumn<int>("game");
        QTest::newRow("Game3") << 3;
        QTest::newRow("Game4") << 4;
    }

    void countdownTenStopsTheTablesBlinking()
    {
        QFETCH(int, game);
        test::withGame(game, [&]<class G>() {
            // Only roulette games have a bet model to blink; the data rows are Game3 and Game4
            // alone.
            if constexpr (RouletteGame<G>) {
                Timer<G> t;
                std::optional<bool> blinkingAt15, blinkingAt10;
                auto sub = t.timer->listen([&](const auto &state) {
                    const auto *loaded = std::get_if<TimerStateLoaded<G>>(&state);
                    if (!loaded)
                        return;
                    // Blinking starts at 20 so that 15 sees it on before the stop at 10; Game3
                    // blinks a number, Game4 the text "00".
                    if (loaded->countdown == 20) {
                        if constexpr (std::same_as<G, Game3>)
                            t.bets->startBlink(5);
                        else
                            t.bets->startBlink(QStringLiteral("00"));
                    }
                    const bool blinking = t.bets->isBlinking() || !t.bets->blinkingNumbers().empty();
                    if (loaded->countdown == 15 && !blinkingAt15)
                        blinkingAt15 = blinking;
                    if (loaded->countdown == 10 && blinkingAt15 && !blinkingAt10)
                        blinkingAt10 = blinking; // the state of 10 is emitted after the blinking stopped
                });
                // blinkingAt10 is set only after 15 was seen, so a subscription that starts
                // between 15 and 10 waits for the next round.
                QTRY_VERIFY_WITH_TIMEOUT(blinkingAt10.has_value(), kWaitMs);
                QCOMPARE(*blinkingAt15, true);
                QCOMPARE(*blinkingAt10, false);
            }
        });
    }

    // Re-authentication replaces the container's handlers: one state per countdown afterwards.
    void threeErrors401ThenOneCountdownGiveOneState()
    {
        // Rounds stay paused so no countdown arrives while the three errors are handled.
        QVERIFY(backend_.pauseRounds() >= 0);
        Timer<Game2> t;
        const int from = backend_.requestCount();
        // Each 401 is waited out until the backend accepts a socket change, so the three
        // re-authentications run one after another, one token refresh each.
        for (int i = 1; i <= 3; ++i) {
            const int before = acceptedSocketChanges();
            backend_.backend().hook("POST", "/test/socket-error", QJsonObject{{"statusCode", 401}});
            QTRY_VERIFY_WITH_TIMEOUT(acceptedSocketChanges() > before, kWaitMs);
        }
        QCOMPARE(backend_.requestsTo("POST", "/api/auth/refresh-token", from), 3);
        QTRY_VERIFY_WITH_TIMEOUT(sessionSocket().connected(), kWaitMs);
        // The container now holds the refreshed token, equal to the client's and to the one stored
        // in preferences.
        QVERIFY(!t.timer->token().isEmpty());
        QCOMPARE(t.timer->token(), DioClient::instance().sessionToken());
        QCOMPARE(Preferences::instance().getString("token").value_or(QString()), t.timer->token());

        int states = 0;
        auto sub = t.timer->listen([&](const auto &) { ++states; });
        RawEvents raw(QStringLiteral("countdown"));
        // Rounds run just until one countdown arrives, then pause again.
        backend_.resumeRounds();
        QTRY_VERIFY_WITH_TIMEOUT(raw.payloads.size() >= 1, kWaitMs);
        backend_.pauseRounds();
        // Both handlers run in the same dispatch of each event: a second timer handler would
        // already show as a second state.
        QCOMPARE(states, raw.payloads.size());
    }

    void otherErrorCodesChangeNothing()
    {
        backend_.pauseRounds();
        Timer<Game1> t;
        int states = 0;
        auto sub = t.timer->listen([&](const auto &) { ++states; });
        RawEvents errors(QStringLiteral("error"));
        const int from = backend_.requestCount();
        const int changes = acceptedSocketChanges();
        // A 500 reaches the socket's error event but neither refreshes the token nor changes the
        // socket, so the timer gets no state and no token.
        backend_.backend().hook("POST", "/test/socket-error", QJsonObject{{"statusCode", 500}});
        QTRY_COMPARE_WITH_TIMEOUT(errors.payloads.size(), 1, kWaitMs);
        QCOMPARE(backend_.requestsTo("POST", "/api/auth/refresh-token", from), 0);
        QCOMPARE(acceptedSocketChanges(), changes);
        QCOMPARE(states, 0);
        QVERIFY(t.timer->token().isEmpty());
        QVERIFY(sessionSocket().connected());
    }

    void wheelResultCarriesNumberAndXValue()
    {
        Game1WinningNumberCubit winner;
        winner.initializeWinnerSocket();
        winner.initializeWinnerSocket(); // a later lobby page: no second subscription
        QVERIFY(winner.isSubscribed());
        QList<Game1WinningNumberStateLoaded> loaded;
        auto sub = winner.listen([&](const auto &state) {
            if (const auto *l = std::get_if<Game1WinningNumberStateLoaded>(&state))
                loaded << *l;
        });
        RawEvents raw(QStringLiteral("winningNumber_SD1"));
        // Forces 7 with x-value 3; payloads are read through toVariant so a number sent as text
        // compares the same.
        nextWinner(1, 7, 3);
        // A draw already under way may still bring its own number first: each event makes one
        // state with its number and x-value, up to the forced one.
        auto forcedSeen = [&] {
            return !raw.payloads.isEmpty() && raw.payloads.last().value("winningNumber").toVariant().toInt() == 7;
        };
        QTRY_VERIFY_WITH_TIMEOUT(forcedSeen(), kWaitMs);
        // Each raw event must have produced exactly one state, matched in order below.
        QTRY_COMPARE(loaded.size(), raw.payloads.size());
        for (qsizetype i = 0; i < loaded.size(); ++i) {
            QCOMPARE(loaded[i].winningNumber, raw.payloads[i].value("winningNumber").toVariant().toInt());
            QCOMPARE(loaded[i].xValue, raw.payloads[i].value("xValue").toVariant().toInt());
        }
        QCOMPARE(loaded.last().winningNumber, 7);
        QCOMPARE(loaded.last().xValue, 3);

        // Stopping the blink replaces the loaded state with the blink-stopped one.
        winner.stopBlinking();
        QVERIFY(std::holds_alternative<Game1WinningNumberBlinkStopped>(winner.state()));
    }

    void heldGame3ResultReplacesTheDrawnNumber()
    {
        // Holds 17 for game3 in the store: the next draw shows 17 instead of the server's 5 and
        // marks it as not from the server.
        test::awaitTask(GameBlockDBHelper::setGameValue("game3", "17"));
        Game3WinningNumberCubit winner;
        winner.initializeWinnerSocket();
        QList<Game3WinningNumberStateLoaded> loaded;
        auto sub = winner.listen([&](const auto &state) {
            if (const auto *l = std::get_if<Game3WinningNumberStateLoaded>(&state))
                loaded << *l;
        });
        nextWinner(4, 5);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kWaitMs);
        QCOMPARE(loaded.first().winningNumber, 17);
        QCOMPARE(loaded.first().fromServer, false);

        // Take ends the block: the next draw shows its own number.
        test::awaitTask(GameBlockDBHelper::deleteByKey("game3"));
        // Cleared so only the states of the next draw are checked.
        loaded.clear();
        nextWinner(4, 5);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kWaitMs);
        QCOMPARE(loaded.first().winningNumber, 5);
        QCOMPARE(loaded.first().fromServer, true);
    }

    // A roulette result waits for the game block store; a container ended meanwhile is left alone.
    void resultAfterItsContainerEndedIsDropped()
    {
        // Held by pointer so that the handler below can destroy the container in the middle of the
        // event.
        auto winner = std::make_unique<Game3WinningNumberCubit>();
        winner->initializeWinnerSocket();
        // Runs after the container's handler, which has started the store read by then.
        const socketio::HandlerId ender = sessionSocket().on(QString(Game3::winningNumberEvent),
                                                             [&](const QJsonArray &) { winner.reset(); });
        nextWinner(4, 5);
        // The container is gone while the store read its handler started may still be pending.
        QTRY_VERIFY_WITH_TIMEOUT(!winner, kWaitMs);
        sessionSocket().off(ender);
        // The store answers in order: once this read is back, the container's has been too.
        QCOMPARE(test::awaitTask(GameBlockDBHelper::getGameValue("game3")), std::optional<QString>());
    }

    void doubleZeroStaysText()
    {
        game4WinningNumberCubit winner;
        winner.initializeWinnerSocket();
        QList<game4WinningNumberStateLoaded> loaded;
        auto sub = winner.listen([&](const auto &state) {
            if (const auto *l = std::get_if<game4WinningNumberStateLoaded>(&state))
                loaded << *l;
        });
        // "00" sent as text comes out as the same text, not as 0.
        nextWinner(6, "00");
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kWaitMs);
        QCOMPARE(loaded.first().winningNumber, "00");
        QCOMPARE(loaded.first().fromServer, true);

        // With "00" held, a server 0 still shows "00", taken from the store.
        test::awaitTask(GameBlockDBHelper::setGameValue("game4", "00"));
        loaded.clear();
        nextWinner(6, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), kWaitMs);
        QCOMPARE(loaded.first().winningNumber, "00");
        QCOMPARE(loaded.first().fromServer, false);
        // Removes the held value so that later draws of game4 show the server's number.
        test::awaitTask(GameBlockDBHelper::deleteByKey("game4"));
    }

    // The registry builds the roulette timer after its bet model and subscribes it at once.
    void registryCreatesAndSubscribesInOrder()
    {
        // A registry of its own, so containers made here stay apart from the ones the other tests
        // build by hand.
        Registry registry;
        registerContainers(registry);
        QVERIFY(!registry.isCreated<Game3Cubit>());
        // Getting the Game3 timer builds its bet model first, as Timer does by hand.
        Game3TimerCubit &timer = registry.get<Game3TimerCubit>();
        QVERIFY(registry.isCreated<Game3Cubit>());
        // Its state loads with no initializer called here: the registry subscribed it.
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<Game3TimerStateLoaded>(timer.state()), kWaitMs);

        Game1ClaimTicketCubit &claim = registry.get<Game1ClaimTicketCubit>();
        // The claim container works on the registry's own check-last-bet instance.
        QCOMPARE(&claim.checkLastBet(), &registry.get<Game1ChecklastbetCubit>());
        QVERIFY(!registry.get<game4WinningNumberCubit>().isSubscribed());
    }
};

// Runs without a GUI; QTEST_GUILESS_MAIN still gives the event loop that the socket and the QTRY
// waits need.
QTEST_GUILESS_MAIN(TestRoundFeeds)
#include "tst_roundfeeds.moc"
