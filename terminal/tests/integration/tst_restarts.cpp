// The reference backend killed (SIGKILL) and started again on the same database, twenty times at
// random moments of the round, while the terminal's round feeds run and tickets are on their way.
#include "round/roundstate.h"
#include "account/authcubit.h"
#include "account/balancecubit.h"
#include "app/containers.h"
#include "awaittask.h"
#include "backendsession.h"
#include "net/dioclient.h"
#include "core/detached.h"
#include "core/registry.h"
#include "core/session.h"
#include "gamedispatch.h"
#include "lobby/lobbyflows.h"
#include "net/sessionsocket.h"
#include "round/betplacedata.h"
#include "round/numberamounts.h"
#include "round/roundqueries.h"
#include "round/timercubit.h"
#include "round/wheelbets.h"
#include "services/gameblockdbhelper.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace tarvo;

namespace {

constexpr int kRestarts = 20; // at random moments, after the scripted one
constexpr int kStoredUnanswered = 9; // the stake of the ticket whose reply the backend never sent
constexpr int kWaitMs = 20000;
constexpr qint64 kUnitsPerRupee = 10'000'000; // the backend's money unit
// The reconnection settings the terminal is meant to use (those of the official client).
constexpr double kDelayMs = 1000, kDelayMaxMs = 5000, kRandomization = 0.5;

// What a reconnection delay may be after `failures` failed attempts since the connection was lost.
std::pair<int, int> delayBounds(int failures)
{
    const double base = kDelayMs * double(1 << std::min(failures, 20));
    return {int(std::min(kDelayMaxMs, base * (1 - kRandomization))), int(std::min(kDelayMaxMs, base * (1 + kRandomization)))};
}

template <class G>
typename BetPlaceData<G>::Bets stakeOn(const QString &number, int rupees)
{
    if constexpr (WheelGame<G>) {
        return WheelBets{{number, double(rupees)}};
    } else {
        NumberAmounts amounts;
        amounts.append(number, rupees);
        return amounts;
    }
}

// One ticket the terminal sent: its game, its stake (unique per ticket, so that a ticket stored
// twice shows as two rows with the same stake) and how it ended.
struct Attempt {
    Attempt(int game, int rupees) : gameId(game), stake(rupees) {}
    int gameId = 0;
    int stake = 0;
    bool done = false;
    QString ticketId; // set when accepted
    QString failure;
};

template <class G>
QCoro::Task<> sendTicket(Registry &registry, std::shared_ptr<Attempt> attempt)
{
    roundState<G>().reset();
    QCoro::Task<QJsonObject> pending = BetPlaceData<G>::send(stakeOn<G>(QStringLiteral("5"), attempt->stake),
                                                             registry.get<AuthCubit>(),
                                                             registry.get<StoreTicketCubit<G>>(),
                                                             registry.get<BalanceCubit>());
    try {
        const QJsonObject reply = co_await std::move(pending);
        attempt->ticketId = reply.value(QLatin1String("data")).toObject().value(QLatin1String("ticketId")).toString();
    } catch (const BetPlacementError &e) {
        attempt->failure = e.message();
    }
    attempt->done = true;
}

template <class G>
int countdownOf(Registry &registry)
{
    const auto *loaded = std::get_if<TimerStateLoaded<G>>(&registry.get<TimerCubit<G>>().state());
    return loaded ? loaded->countdown : -1;
}

// The moments of the restarts; TARVO_RESTART_SEED replays a run whose seed a failure printed.
QRandomGenerator &moments()
{
    static QRandomGenerator generator = [] {
        bool given = false;
        const quint32 seed = qEnvironmentVariable("TARVO_RESTART_SEED").toUInt(&given);
        const quint32 used = given ? seed : QRandomGenerator::system()->generate();
        qInfo("restart moments from seed %u (TARVO_RESTART_SEED)", used);
        return QRandomGenerator(used);
    }();
    return generator;
}

int randomBetween(int low, int high) { return int(moments().bounded(low, high + 1)); }

} // namespace

class TestRestarts : public QObject {
    Q_OBJECT
    test::BackendSession backend_;
    QTemporaryDir store_;
    Registry registry_;

    // Every reconnection delay the client chose, with the failed attempts before it.
    struct Delay {
        int failures;
        int ms;
    };
    QList<Delay> delays_;
    // Kills that found the link up. A kill that lands while a silent sign-in is reconnecting the
    // socket (an owed balance refresh runs one right after a reconnection) is never seen by it.
    int killsSeen_ = 0;
    int failures_ = 0;
    int connectCalls_ = 0;
    QStringList trace_; // the manager's notifications, for a failure's message

    QList<std::shared_ptr<Attempt>> attempts_;
    QString wonTicket_;

    const QStringList events_{QStringLiteral("connect"),           QStringLiteral("disconnect"),
                              QStringLiteral("countdown"),         QStringLiteral("error"),
                              QStringLiteral("winningNumber_SD1"), QStringLiteral("winningNumber_SD2"),
                              QStringLiteral("winningNumber_Single0"), QStringLiteral("winningNumber_Double0")};

    QMap<QString, int> handlerCounts() const
    {
        QMap<QString, int> counts;
        for (const QString &event : events_)
            counts[event] = sessionSocket().handlerCount(event);
        return counts;
    }

    // Failed attempts count from the last Engine.IO session that opened, as in the official client:
    // the first loss after an open (a close, or an error before the CONNECT reply) is attempt 0.
    // A connect() call counts from zero too: the silent sign-in after a lost ticket reconnects the
    // socket with its new token, and that may happen while the backend is down.
    void recordDelay(bool lostConnection)
    {
        if (const int calls = sessionSocket().connectCalls(); calls != connectCalls_) {
            connectCalls_ = calls;
            failures_ = 0;
            trace_ << QStringLiteral("connect()");
        }
        const auto ms = sessionSocket().pendingReconnectDelayMs();
        if (ms)
            delays_.append({failures_, *ms});
        ++failures_;
        trace_ << QStringLiteral("%1 %2").arg(lostConnection ? "close" : "error").arg(ms ? QString::number(*ms) : "-");
    }

    // Rows of the backend's tickets table: (game id, stake in rupees) -> count.
    QMap<QPair<int, int>, int> storedTickets(QStringList &ids)
    {
        QMap<QPair<int, int>, int> rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backend"));
            db.setDatabaseName(backend_.backend().dbPath());
            if (!db.open())
                return rows;
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT id, game_id, stake FROM tickets"));
            while (q.next()) {
                ids << q.value(0).toString();
                ++rows[{q.value(1).toInt(), int(q.value(2).toLongLong() / kUnitsPerRupee)}];
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("backend"));
        return rows;
    }

    double storedBalance()
    {
        double balance = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backend"));
            db.setDatabaseName(backend_.backend().dbPath());
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT balance FROM users WHERE username = ?"));
                q.addBindValue(backend_.username());
                if (q.exec() && q.next())
                    balance = double(q.value(0).toLongLong()) / double(kUnitsPerRupee);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("backend"));
        return balance;
    }

    // A Game1 ticket that wins and is not taken.
    void leaveAnUntakenWin()
    {
        QVERIFY(backend_.pauseWhileBettingOpen());
        auto attempt = std::make_shared<Attempt>(Game1::id, 10);
        test::awaitTask(sendTicket<Game1>(registry_, attempt));
        QVERIFY2(!attempt->ticketId.isEmpty(), qPrintable(attempt->failure));
        wonTicket_ = attempt->ticketId;
        backend_.backend().hook("POST", "/test/next-winner",
                                QJsonObject{{"gameId", Game1::id}, {"winningNumber", 5}, {"xValue", 2}});
        int draws = 0;
        const auto id = sessionSocket().on(QStringLiteral("winningNumber_SD1"), [&](const QJsonArray &) { ++draws; });
        backend_.resumeRounds();
        QTRY_VERIFY_WITH_TIMEOUT(draws > 0, kWaitMs);
        sessionSocket().off(id);
    }

    // The backend stores a ticket and dies before its reply leaves. While it is away the terminal
    // cannot learn the outcome, nor read its balance; once it is back, the balance shown catches up.
    void dieAfterStoringATicket()
    {
        QVERIFY(backend_.pauseWhileBettingOpen());
        auto attempt = std::make_shared<Attempt>(Game2::id, kStoredUnanswered);
        attempts_ << attempt;
        backend_.backend().hook("POST", "/test/drop-reply",
                                QJsonObject{{"path", "/api/game/confirmBet"}, {"exit", true}});
        runDetached(sendTicket<Game2>(registry_, attempt));
        QTRY_VERIFY_WITH_TIMEOUT(attempt->done, kWaitMs);
        QVERIFY2(attempt->ticketId.isEmpty(), "the reply never left the backend");
        QVERIFY2(backend_.backend().restart(), qPrintable(backend_.error()));
        QTRY_VERIFY_WITH_TIMEOUT(sessionSocket().connected(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(registry_.get<BalanceCubit>().shownBalance(), storedBalance(), kWaitMs);
    }

    // One restart at a random moment: sometimes with a ticket in flight, sometimes after the
    // backend stayed away long enough for reconnection attempts to fail.
    void killAndRestart(int round)
    {
        QTest::qWait(randomBetween(0, 1500)); // a random moment of the 60-tick round
        const int gameIndex = 2 + round % 3;  // Game1 keeps its untaken win as the last ticket
        test::withGame(gameIndex, [&]<class G>() {
            if (countdownOf<G>(registry_) < 15)
                return;
            auto attempt = std::make_shared<Attempt>(G::id, 11 + round);
            attempts_ << attempt;
            runDetached(sendTicket<G>(registry_, attempt));
            QTest::qWait(randomBetween(0, 40)); // before, while or after the backend answers
        });
        if (sessionSocket().connected())
            ++killsSeen_;
        backend_.backend().kill();
        if (round % 3 == 2)
            QTest::qWait(randomBetween(1000, 4000));
        QVERIFY2(backend_.backend().restart(), qPrintable(backend_.error()));
        QTRY_VERIFY_WITH_TIMEOUT(sessionSocket().connected(), kWaitMs);
        // However the tickets in flight ended, once the link is back the balance shown is the backend's.
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(registry_.get<BalanceCubit>().shownBalance(), storedBalance(), kWaitMs);
    }

    bool allDone() const
    {
        return std::all_of(attempts_.begin(), attempts_.end(), [](const auto &a) { return a->done; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(backend_.start(), qPrintable(backend_.error()));
        GameBlockDBHelper::setDirectoryForTesting(store_.path());
        Registry::setCurrent(&registry_);
        registerContainers(registry_);
        // Signed in as the login screen does it: the balance shown and the credentials kept.
        test::awaitTask(registry_.get<AuthCubit>().authenticate(backend_.username(), backend_.password()));
        QVERIFY(std::holds_alternative<AuthSuccess>(registry_.get<AuthCubit>().state()));
        if (!hasSessionSocket())
            createSessionSocket(DioClient::instance().sessionToken());
        QTRY_VERIFY_WITH_TIMEOUT(sessionSocket().connected(), kWaitMs);
        sessionSocket().onManager(QStringLiteral("close"), [this](const QJsonArray &) { recordDelay(true); });
        sessionSocket().onManager(QStringLiteral("error"), [this](const QJsonArray &) { recordDelay(false); });
        connectCalls_ = sessionSocket().connectCalls();
        sessionSocket().onManager(QStringLiteral("open"), [this](const QJsonArray &) {
            connectCalls_ = sessionSocket().connectCalls();
            failures_ = 0;
            trace_ << QStringLiteral("open");
        });

        // Each timer subscribes as it is created, as in the app.
        registry_.get<Game1TimerCubit>();
        registry_.get<Game2TimerCubit>();
        registry_.get<Game3TimerCubit>();
        registry_.get<game4TimerCubit>();
        LobbyFlows::startRoundFeeds();
        QTRY_VERIFY_WITH_TIMEOUT(countdownOf<Game1>(registry_) > 0 && countdownOf<Game4>(registry_) > 0, kWaitMs);
    }

    void cleanupTestCase()
    {
        disposeSessionSocket();
        Registry::setCurrent(nullptr);
        GameBlockDBHelper::setDirectoryForTesting({});
    }

    void roundSurvivesTwentyKills()
    {
        leaveAnUntakenWin();
        const QMap<QString, int> handlersBefore = handlerCounts();
        QCOMPARE(handlersBefore.value(QStringLiteral("countdown")), 4); // one per game's timer

        dieAfterStoringATicket();
        for (int round = 0; round < kRestarts && !QTest::currentTestFailed(); ++round)
            killAndRestart(round);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), kWaitMs);

        // Every loss of the link scheduled one reconnection, within the back-off bounds.
        QVERIFY2(killsSeen_ >= kRestarts / 2, qPrintable(QString::number(killsSeen_)));
        QVERIFY2(delays_.size() >= killsSeen_,
                 qPrintable(QStringLiteral("%1 reconnections for %2 kills").arg(delays_.size()).arg(killsSeen_)));
        for (const Delay &d : delays_) {
            const auto [low, high] = delayBounds(d.failures);
            QVERIFY2(d.ms >= low && d.ms <= high, qPrintable(QStringLiteral("%1 ms after %2 failed attempts; %3")
                                                                 .arg(d.ms).arg(d.failures).arg(trace_.join(", "))));
        }
        QVERIFY2(std::any_of(delays_.begin(), delays_.end(), [](const Delay &d) { return d.failures > 0; }),
                 "no reconnection attempt failed: the back-off was never exercised");

        // The feeds did not subscribe again on reconnection: one countdown, one state. A silent
        // sign-in after the last lost ticket may still be reconnecting (its one-time "connect"
        // handler stands until the socket is back), so this waits for the link to settle.
        QTRY_VERIFY_WITH_TIMEOUT(sessionSocket().connected(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(handlerCounts(), handlersBefore, kWaitMs);
        int states = 0, events = 0;
        auto sub = registry_.get<Game1TimerCubit>().listen([&](const auto &) { ++states; });
        const auto id = sessionSocket().on(QStringLiteral("countdown"), [&](const QJsonArray &) { ++events; });
        QTRY_VERIFY_WITH_TIMEOUT(events >= 5, kWaitMs);
        sessionSocket().off(id);
        QVERIFY(states <= events);
        QVERIFY(states >= events - 1); // the subscription may start between the two handlers

        // No ticket stored twice; every accepted one stored.
        QStringList ids;
        const auto rows = storedTickets(ids);
        for (auto it = rows.begin(); it != rows.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("game %1 stake %2 stored %3 times")
                                                     .arg(it.key().first).arg(it.key().second).arg(it.value())));
        QCOMPARE(rows.value({Game2::id, kStoredUnanswered}), 1);
        int accepted = 0;
        for (const auto &a : attempts_) {
            if (!a->ticketId.isEmpty()) {
                ++accepted;
                QVERIFY2(ids.contains(a->ticketId), qPrintable(a->ticketId));
            }
        }
        qInfo("%lld tickets sent, %d accepted, %lld stored, %lld reconnection delays",
              qsizetype(attempts_.size()), accepted, qsizetype(rows.size()), qsizetype(delays_.size()));

        // The untaken win is still offered.
        Game1ChecklastbetCubit &check = registry_.get<Game1ChecklastbetCubit>();
        test::awaitTask(check.checkLastBetData());
        const auto *loaded = std::get_if<Game1ChecklastbetStateLoaded>(&check.state());
        QVERIFY(loaded);
        QCOMPARE(loaded->ticketId, wonTicket_);
        QVERIFY(loaded->winAmount.toDouble() > 0);

        // The balance shown is the backend's.
        QCOMPARE(registry_.get<BalanceCubit>().shownBalance(), storedBalance());
    }
};

QTEST_GUILESS_MAIN(TestRestarts)
#include "tst_restarts.moc"
