#include "rouletterig.h"
#include "roundsim.h"

#include "core/errorlog.h"

#include <QElapsedTimer>
#include <QTest>

#include <map>
#include <set>

using namespace tarvo;
using namespace tarvo::test;

namespace {

constexpr Millis kTimeout{8000};
constexpr int kSchedules = 5000;

template <class G>
QString numberOfTimeline(QString name)
{
    for (const QString &part : {QStringLiteral("Timeline "), QStringLiteral("flash ")})
        if (name.startsWith(part))
            return name.mid(part.size());
    if (name.endsWith(QStringLiteral(" flash")))
        return name.chopped(6);
    return name;
}

template <class G>
QString randomNumber(sim::Schedule &s)
{
    const int n = s.pick(0, std::is_same_v<G, Game4> ? 37 : 36);
    return n == 37 ? QStringLiteral("00") : QString::number(n);
}

// One roulette game's engine against a fake backend, driven by one seeded schedule: countdowns with
// skips and restarts, draws before and after 0 or missing, the feed slow to hand a number on,
// replies late, lost, refused or failing after the commit, the screen left and entered, and every
// control tapped at random moments. The last rounds run without faults; then the invariants.
template <class G>
class RouletteSim : public TicketPort<NumberAmounts>,
                    public ClaimPort,
                    public RoundQueriesPort<G>,
                    public PendingWinPort,
                    public BalancePort,
                    public SoundPort,
                    public AnimationPort {
    using Backend = sim::FakeBackend<NumberAmounts>;
    using Engine = RouletteRoundEngine<G>;

public:
    RouletteSim(quint64 seed, bool tracing)
        : s_(seed, tracing),
          backend_(1000, [](const NumberAmounts &b) { return b.total(); },
                   [](const NumberAmounts &b, const QString &n, int) { return b.value(n) * 36; }),
          c_(s_.timers()),
          state_(s_.timers())
    {
        state_.reset();
        session().balance = 1000;
        c_.balance.updateFromBackend(1000);
        tableSub_ = c_.bets.listen([this](const RouletteBetState<G> &b) {
            if (!(b.numberBets == lastTable_)) {
                lastTable_ = b.numberBets;
                ++tableVersion_;
            }
        });
        engine_ = std::make_unique<Engine>(c_.forEngine(),
                                           RoundPorts<G>{*this, *this, *this, *this, *this, *this, *this, s_.timers()},
                                           state_);
    }
    ~RouletteSim()
    {
        engine_.reset();
        state_.reset();
    }

    void run()
    {
        enter();
        const int rounds = s_.pick(2, 4);
        int c = s_.pick(1, 60);
        for (int round = 0; round < rounds; ++round) {
            while (c >= 0) {
                second(c, true);
                if (s_.chance(0.01)) {
                    note(QStringLiteral("countdown restarts at %1").arg(c));
                    c = 60;
                    continue;
                }
                c -= s_.chance(0.03) ? 2 : 1;
            }
            c = 60;
        }
        // The last rounds: no faults, no taps, the screen shown; then at rest in the betting window.
        faults_ = false;
        if (!shown_)
            enter();
        for (int left = 2; left > 0; --left) {
            for (; c >= 0; --c)
                second(c, false);
            c = 60;
        }
        for (; c >= 45; --c) {
            second(c, false);
            // After the draw, before the next check's results put the wheel right anyway.
            if (c == 55)
                wheelAfterDraw_ = wheelProblem();
        }
        s_.runUntil(s_.now() + Millis(20000));
    }

    // I3: the wheel rests on the last drawn number, or on a win's that waits for Take.
    QString wheelProblem() const
    {
        const QString wanted = stored_ ? *stored_ : lastDrawn_;
        if (numberOfTimeline<G>(lastTimeline_) == wanted)
            return {};
        return QStringLiteral("I3: wheel on %1 (%2), wanted %3").arg(numberOfTimeline<G>(lastTimeline_), lastTimeline_, wanted);
    }

    // The invariants at rest; empty when all hold.
    QString broken() const
    {
        if (!shownMismatch_.isEmpty())
            return shownMismatch_;
        // I1: no table went out in two stored tickets.
        std::set<quint64> tablesStored;
        for (const auto &ticket : backend_.tickets()) {
            const quint64 table = tableOfKey_.at(ticket.key);
            if (!tablesStored.insert(table).second)
                return QStringLiteral("I1: one table (%1) in two stored tickets, the second %2").arg(table).arg(ticket.id);
        }
        // I2: shown = backend - stakes the backend does not hold.
        const double expected = backend_.balance() - c_.bets.stakes().unheld();
        if (qAbs(c_.balance.shownBalance() - expected) > 1e-6)
            return QStringLiteral("I2: shown %1, backend %2, unheld %3")
                .arg(c_.balance.shownBalance())
                .arg(backend_.balance())
                .arg(c_.bets.stakes().unheld());
        if (!wheelAfterDraw_.isEmpty())
            return wheelAfterDraw_ + QStringLiteral(" (at 55)");
        if (const QString wheel = wheelProblem(); !wheel.isEmpty())
            return wheel;
        // I4: open in the betting window unless a win waits for Take.
        if (state_.flags().betsLocked && !state_.flags().takePending)
            return QStringLiteral("I4: betting closed at 45 with no win waiting");
        // I5: a win is claimed at most once; one not claimed yet is offered.
        for (const auto &ticket : backend_.tickets())
            if (backend_.claimsOf(ticket.id) > 1)
                return QStringLiteral("I5: ticket %1 paid twice").arg(ticket.id);
        if (backend_.unclaimedWins() > 0 && !(state_.flags().takePending && engine_->round().takeBlinks))
            return QStringLiteral("I5: a win of %1 not offered").arg(backend_.unclaimedWins());
        return {};
    }

    const QStringList &trace() const { return s_.trace(); }

    // --- the fake collaborators

    QCoro::Task<TicketOutcome> send(NumberAmounts bets) override
    {
        const QString key = QStringLiteral("key-%1").arg(++keys_);
        tableOfKey_[key] = tableVersion_;
        if (!(c_.bets.getNumberAmountsMap() == bets) && shownMismatch_.isEmpty())
            shownMismatch_ = QStringLiteral("I1: ticket %1 sent bets not shown on the table").arg(key);
        const sim::Delivery d = delivery();
        note(QStringLiteral("ticket %1 of %2 (%3 ms, kind %4)").arg(key).arg(bets.total()).arg(d.delay.count()).arg(int(d.kind)));
        auto placed = std::make_shared<std::optional<Backend::Placed>>();
        reach(d, [this, key, bets, placed] {
            *placed = backend_.place(key, bets);
            if (s_.chance(0.1))
                backend_.place(key, bets); // the network stack sends it again: the same answer
            note(QStringLiteral("backend: %1 %2").arg(key, (*placed)->stored ? QStringLiteral("stored") : (*placed)->refusal));
        });
        co_await s_.wait(std::min(d.delay, kTimeout));
        if (answered(d) && *placed) {
            if ((*placed)->stored) {
                c_.balance.updateFromBackend((*placed)->balance);
                c_.store.storeTicket((*placed)->ticketId);
                co_return TicketOutcome::accepted();
            }
            co_return TicketOutcome::refused((*placed)->refusal);
        }
        // No proof either way: the sender reads the balance again.
        co_await s_.wait(Millis(s_.pick(5, 300)));
        c_.balance.updateFromBackend(backend_.balance());
        co_return TicketOutcome::unknown(QStringLiteral("No answer in time"));
    }

    QCoro::Task<> claim(QString ticketId) override
    {
        const sim::Delivery d = delivery();
        note(QStringLiteral("claim %1").arg(ticketId));
        auto paid = std::make_shared<std::optional<double>>();
        reach(d, [this, ticketId, paid] { *paid = backend_.claim(ticketId); });
        co_await s_.wait(std::min(d.delay, kTimeout));
        if (answered(d)) {
            if (*paid) {
                c_.balance.updateFromBackend(**paid);
                c_.check.resetCheckLastBet();
            }
            co_return;
        }
        co_await s_.wait(Millis(s_.pick(5, 300)));
        c_.balance.updateFromBackend(backend_.balance());
    }

    QCoro::Task<std::optional<ChecklastbetState<G>>> checkLastBet() override
    {
        const sim::Delivery d = delivery();
        auto answer = std::make_shared<std::optional<Backend::Check>>();
        reach(d, [this, answer] { *answer = backend_.check(); });
        co_await s_.wait(std::min(d.delay, kTimeout));
        if (!answered(d) || !*answer)
            co_return std::nullopt;
        note(QStringLiteral("check: %1 on %2").arg((*answer)->win).arg((*answer)->ticketId));
        const ChecklastbetState<G> loaded =
            ChecklastbetStateLoaded<G>{QString::number((*answer)->win), (*answer)->ticketId, true};
        c_.check.emit(loaded);
        co_return loaded;
    }

    void fetchResults() override
    {
        if (faults_ && s_.chance(0.1))
            return;
        s_.after(Millis(s_.pick(10, 600)), [this] {
            if (drawn_.isEmpty())
                return;
            Last10dataStateLoaded<G> loaded;
            for (const QString &n : drawn_)
                loaded.data.append(Last10Result<G>{n});
            c_.last10.emit(loaded);
        });
    }
    void fetchDrawTime() override {}

    QCoro::Task<std::optional<PendingWin>> read() override
    {
        co_await s_.wait(Millis(s_.pick(1, 30)));
        if (!stored_)
            co_return std::nullopt;
        co_return PendingWin{*stored_, std::nullopt};
    }
    QCoro::Task<> write(PendingWin win) override
    {
        co_await s_.wait(Millis(s_.pick(1, 30)));
        stored_ = win.value;
    }
    QCoro::Task<> remove() override
    {
        co_await s_.wait(Millis(s_.pick(1, 30)));
        stored_.reset();
    }
    QCoro::Task<> readAgain() override
    {
        co_await s_.wait(Millis(s_.pick(10, 300)));
        c_.balance.updateFromBackend(backend_.balance());
    }
    void play(RoundSound) override {}
    void stopHoldLoop() override {}
    void stopAll() override {}
    void playTimeline(const QString &name) override
    {
        note(QStringLiteral("wheel: %1").arg(name));
        lastTimeline_ = name;
    }
    void playSliderTimeline(const QString &) override {}

private:
    void note(const QString &line) { s_.note(line); }

    sim::Delivery delivery()
    {
        if (faults_)
            return sim::randomDelivery(s_, kTimeout);
        return {sim::Delivery::Kind::Reply, Millis(s_.pick(10, 300))};
    }
    static bool answered(const sim::Delivery &d)
    {
        return d.kind == sim::Delivery::Kind::Reply && d.delay <= kTimeout;
    }
    // The request reaches the backend some time before its answer (a lost one, maybe not at all;
    // a slow one, maybe only after the terminal gave up on it).
    void reach(const sim::Delivery &d, std::function<void()> atBackend)
    {
        if (d.kind == sim::Delivery::Kind::Dropped && s_.chance(0.5))
            return;
        const Millis by = d.kind == sim::Delivery::Kind::Dropped ? kTimeout + Millis(2000) : d.delay;
        s_.after(Millis(s_.pick(1, int(std::max<qint64>(1, by.count() - 1)))), std::move(atBackend));
    }

    void enter()
    {
        note(QStringLiteral("screen opens"));
        shown_ = true;
        engine_->attach();
        engine_->afterFirstFrame();
    }
    void leave()
    {
        note(QStringLiteral("screen closes"));
        shown_ = false;
        engine_->exitReset();
        engine_->detach();
    }

    // One second of the countdown at c: the count, the draw at 0, and taps within the second.
    void second(int c, bool taps)
    {
        if (c == 9)
            backend_.closeRound();
        if (c == 0)
            draw();
        note(QStringLiteral("count %1").arg(c));
        c_.count(c);
        count_ = c;
        const Millis end = s_.now() + Millis(1000);
        while (taps && s_.chance(0.45)) {
            s_.runUntil(s_.now() + Millis(s_.pick(1, 300)));
            if (s_.now() >= end)
                break;
            tap();
        }
        s_.runUntil(end);
    }

    void draw()
    {
        const QString number = randomNumber<G>(s_);
        backend_.draw(number, 1);
        drawn_.prepend(number);
        if (drawn_.size() > 10)
            drawn_.removeLast();
        lastDrawn_ = number;
        note(QStringLiteral("backend draws %1").arg(number));
        if (faults_ && s_.chance(0.05))
            return; // the event never comes
        const Millis comes(faults_ ? s_.pick(0, 2500) : s_.pick(0, 200));
        s_.after(comes, [this, number] {
            // The feed counts it as it comes and hands it on once the store has answered.
            const quint64 stamp = c_.winning.drawArrived();
            s_.after(Millis(faults_ ? s_.pick(1, 2500) : s_.pick(1, 30)), [this, number, stamp] {
                const std::optional<QString> held = stored_;
                c_.handOn(held ? *held : number, !held, stamp);
            });
        });
    }

    void tap()
    {
        if (!shown_) {
            if (s_.chance(0.2))
                enter();
            return;
        }
        const int roll = s_.pick(0, 99);
        if (roll < 40) {
            // The table takes a chip only while betting is open.
            if (state_.bettingOpen() && count_ >= RouletteFlowTraits<G>::lockBelow) {
                const int key = s_.chance(0.8) ? s_.pick(0, 36) : s_.pick(1, 3);
                c_.bets.placeBet(key, s_.oneOf(std::vector<int>{5, 10, 20, 50}));
            }
        } else if (roll < 55) {
            engine_->betokHandler();
        } else if (roll < 68) {
            engine_->takeButtonHandler();
        } else if (roll < 74) {
            engine_->onCancel();
        } else if (roll < 80) {
            engine_->onPreviousCancel();
        } else if (roll < 87) {
            engine_->onPreviousBet();
        } else if (roll < 90) {
            engine_->onChip(s_.pick(0, 5));
        } else if (roll < 94) {
            engine_->tapTable();
        } else {
            leave();
        }
    }

    sim::Schedule s_;
    Backend backend_;
    RouletteContainers<G> c_;
    RoundState<G> state_;
    std::unique_ptr<Engine> engine_;
    Subscription tableSub_;
    BetMap lastTable_;
    quint64 tableVersion_ = 0;
    int keys_ = 0;
    std::map<QString, quint64> tableOfKey_;
    QString shownMismatch_;
    QString wheelAfterDraw_;
    bool faults_ = true;
    bool shown_ = false;
    int count_ = 60;
    QStringList drawn_;
    QString lastDrawn_;
    QString lastTimeline_;
    std::optional<QString> stored_;
};

} // namespace

// Both roulette games' engines under thousands of seeded schedules; TARVO_ROULETTE_SIM_SEED replays
// one with its trace, TARVO_ROULETTE_SIM_SCHEDULES sets how many run.
class TestRouletteRoundSim : public QObject {
    Q_OBJECT

    template <class G>
    void runSchedules(quint64 start)
    {
        const sim::SeedPlan plan = sim::seedPlan("TARVO_ROULETTE_SIM_SEED", "TARVO_ROULETTE_SIM_SCHEDULES", kSchedules, start);
        QElapsedTimer clock;
        clock.start();
        for (const quint64 seed : plan.seeds) {
            RouletteSim<G> sim(seed, plan.replay);
            sim.run();
            const QString broken = sim.broken();
            if (plan.replay)
                qInfo().noquote() << sim.trace().join(u'\n');
            QVERIFY2(broken.isEmpty(),
                     qPrintable(QStringLiteral("%1 seed %2 (replay: TARVO_ROULETTE_SIM_SEED=%2): %3")
                                    .arg(G::name).arg(seed).arg(broken)));
        }
        qInfo("%s: %d schedules in %lld ms", G::name.data(), int(plan.seeds.size()), clock.elapsed());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The schedules' refusals and time-outs go to a log of their own.
        qputenv("APPDATA", QByteArray());
        errorlog::setExecutablePathForTesting(dir_.filePath(QStringLiteral("bin/tst")));
    }

    void game3() { runSchedules<Game3>(3); }
    void game4() { runSchedules<Game4>(4); }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestRouletteRoundSim)
#include "tst_rouletteroundsim.moc"
