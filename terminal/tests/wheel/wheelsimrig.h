/*
 * Wires a wheel game's round engine to its real cubits and to fake ports for tickets, claims,
 * queries, the pending-win store, balance, sound and animation, all running in the Schedule's
 * virtual time against a FakeBackend. prepareProcess must run before a rig is built, then signIn
 * and show. After that the driver feeds one count() per virtual second and number() when the
 * draw's number arrives. Each fake request takes its delivery from delivery(), so one seed fixes
 * every delay, loss and refusal. Afterwards the driver reads sent tickets, the stored pending win,
 * the wheel's digit and the round flags to check its invariants.
 */
#pragma once

// A wheel game's round engine with fake collaborators over the simulator's fake backend, in
// virtual time. Used by the round simulator and the countdown-step tables.

#include "roundsim.h"

#include "core/session.h"
#include "net/livebetsocketservice.h"
#include "round/roundstate.h"
#include "round/timercubit.h"
#include "account/balancecubit.h"
#include "wheel/wheelroundengine.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvo::sim {

inline double wheelTotal(const WheelBets &bets) { return bets.total(); }
inline double wheelPayout(const WheelBets &bets, const QString &number, int multiplier)
{
    // Pays the stake on the drawn number times 9 times the multiplier: 10 on "7" with x2 pays 10 ×
    // 9 × 2 = 180.
    return bets.value(number) * 9.0 * multiplier;
}

// The fake network's time-out, as the terminal's requests see it.
inline constexpr Millis kSimTimeout{5000};

// Members are built in declaration order, so the cubits and ports are declared before engine_,
// which takes them; balance_ comes before bets_, and socket_ before timer_, for the same reason.
template <WheelGame G>
class WheelSimRig {
public:
    // A ticket as the terminal sent it.
    struct Sent {
        // "key-1", "key-2", … from nextKey_; the only link between a backend ticket and this
        // record.
        QString key;
        WheelBets bets;      // what went out
        // Taken from the bet cubit's state at send time, so it can differ from bets when the table
        // changed before the send.
        WheelBets shown;     // what the table showed at the tap
        unsigned table = 0;  // the table it was sent from
    };

    // The backend starts from 1000, the same figure prepareProcess puts in the session, so the
    // first balance read agrees with the session.
    explicit WheelSimRig(Schedule &schedule)
        : schedule_(schedule), backend_(1000, wheelTotal, wheelPayout), state_(schedule.timers()),
          bets_(balance_), timer_(socket_), ticket_(*this), claim_(*this), queries_(*this), pendingWin_(*this), balancePort_(*this),
          sound_(), animation_(*this),
          engine_({bets_, timer_, prevBlink_, winning_, check_, store_, betPlaced_, balance_},
                  RoundPorts<G>{ticket_, claim_, queries_, pendingWin_, balancePort_, sound_, animation_, schedule.timers()},
                  state_)
    {
        // The round state is reset here and in the destructor, so each schedule starts from a
        // reset state and leaves one behind.
        state_.reset();
        // Counts tables: a stake total that drops from above zero to zero starts a new table, so
        // 10 → 0 moves table 1 to 2, while 0 → 0 changes nothing.
        tableWatch_ = bets_.listen([this](const WheelBetState<G> &s) {
            if (s.totalAmount == 0 && lastTotal_ > 0)
                ++table_;
            lastTotal_ = s.totalAmount;
        });
        // engine_ is the context object, so the connection dies with the engine.
        QObject::connect(&engine_, &RoundEngineSignals::changed, &engine_, [this] { roundChanged(); });
    }
    ~WheelSimRig() { state_.reset(); }

    // Before a rig is made: the process-wide parts a round touches start as after a sign-in.
    static void prepareProcess()
    {
        session() = Session{};
        session().userid = 7;
        session().balance = 1000;
        // The live-bet sender drops every message, so a round never reaches a real socket.
        LiveBetSocketService::setSender([](const QString &, const QJsonObject &) {});
    }
    void signIn() { balance_.updateFromBackend(backend_.balance()); }

    // The fake network is calm: every request answered quickly.
    bool calm = false;

    Schedule &schedule() { return schedule_; }
    FakeBackend<WheelBets> &backend() { return backend_; }
    WheelRoundEngine<G> &engine() { return engine_; }
    WheelBetCubit<G> &bets() { return bets_; }
    BalanceCubit &balance() { return balance_; }
    WinningNumberCubit<G> &winning() { return winning_; }
    const RoundFlags &flags() const { return state_.flags(); }
    const std::vector<Sent> &sent() const { return sent_; }
    unsigned table() const { return table_; }
    const std::optional<PendingWin> &storedWin() const { return stored_; }
    // The number the wheel shows: the last timeline played (a spin "7" or a rest "77").
    std::optional<int> wheelNumber() const { return wheel_; }
    int claimsOfPaidTickets() const { return claimsOfPaid_; }
    bool takeBlinking() const { return engine_.round().takeBlinks; }
    QStringList failures;

    bool shown() const { return shown_; }
    // Repeated calls do nothing. afterFirstFrame follows 1 ms later and only if the screen is
    // still shown, so a hide within that millisecond skips it.
    void show()
    {
        if (shown_)
            return;
        shown_ = true;
        engine_.attach();
        engine_.wheelReady();
        schedule_.after(Millis(1), [this] {
            if (shown_)
                engine_.afterFirstFrame();
        });
    }
    void hide()
    {
        if (!shown_)
            return;
        shown_ = false;
        engine_.detach();
    }

    // The round's events as app's feeds hand them on.
    void count(int c)
    {
        // At the ticket-reset count the ticket round ends before the timer state and the engine
        // see that count.
        if (c == TimerCubit<G>::kTicketResetAt)
            state_.ticketRoundEnded();
        timer_.emit(TimerStateLoaded<G>{c});
        engine_.countdown(c);
    }
    void number(int winner, int xValue)
    {
        // The returned task is not awaited; the engine reads winning_.state() as it stands when
        // onWinningNumber returns.
        QCoro::Task<> read = winning_.onWinningNumber(QJsonObject{{"winningNumber", winner}, {"xValue", xValue}});
        (void)read;
        engine_.winningNumber(winning_.state());
    }

private:
    // What a screen would draw: the Take blink and the failures shown, noted as they start.
    void roundChanged()
    {
        const auto &round = engine_.round();
        // Notes only the change from not blinking to blinking, so a long blink leaves one line in
        // the trace.
        if (round.takeBlinks && !takeBlinkSeen_)
            schedule_.note(QStringLiteral("Take blinks"));
        takeBlinkSeen_ = round.takeBlinks;
        // A failure is recorded when it differs from the last one seen, so A, A adds one entry
        // while A, empty, A adds two.
        if (!round.failure.isEmpty() && round.failure != failureSeen_)
            failures << round.failure;
        failureSeen_ = round.failure;
    }

    static socketio::Options quietSocket()
    {
        socketio::Options options;
        // With neither auto-connect nor reconnection, the client stays unconnected for the whole
        // rig.
        options.autoConnect = false;
        options.reconnection = false;
        return options;
    }

    // When calm, every request is answered in 10–300 ms; otherwise the kind and delay come from
    // randomDelivery, bounded by kSimTimeout.
    Delivery delivery() { return calm ? Delivery{Delivery::Kind::Reply, Millis(schedule_.pick(10, 300))} : randomDelivery(schedule_, kSimTimeout); }

    // Stands for the terminal reading its balance again: after 10–300 ms it copies whatever the
    // backend holds then.
    QCoro::Task<> readBalance()
    {
        co_await schedule_.wait(Millis(schedule_.pick(10, 300)));
        balance_.updateFromBackend(backend_.balance());
    }

    class Ticket : public TicketPort<WheelBets> {
    public:
        explicit Ticket(WheelSimRig &rig) : rig_(rig) {}
        // Records the send before anything can fail. A reply inside the time-out refuses 5 % of
        // the time when not calm, and then the backend never sees the ticket. Otherwise the
        // outcome follows the backend's place, and a stored ticket updates the balance and the
        // store cubit. Every other delivery ends with a balance read and an unknown outcome.
        QCoro::Task<TicketOutcome> send(WheelBets bets) override
        {
            WheelSimRig &rig = rig_;
            const QString key = QStringLiteral("key-%1").arg(rig.nextKey_++);
            rig.sent_.push_back({key, bets, rig.bets_.state().bets, rig.table_});
            const Delivery d = rig.delivery();
            rig.schedule_.note(QStringLiteral("ticket %1 %2 sent, %3 ms").arg(key, QString::fromUtf8(QJsonDocument(bets.toJson()).toJson(QJsonDocument::Compact))).arg(d.delay.count()));
            const bool refuseAnyway = !rig.calm && rig.schedule_.chance(0.05);
            if (d.kind == Delivery::Kind::Reply && d.delay < kSimTimeout) {
                co_await rig.schedule_.wait(d.delay);
                if (refuseAnyway)
                    co_return TicketOutcome::refused(QStringLiteral("Refused (4xx)"));
                const auto placed = rig.backend_.place(key, bets);
                rig.schedule_.note(QStringLiteral("ticket %1 %2").arg(key, placed.stored ? QStringLiteral("stored ") + placed.ticketId : placed.refusal));
                if (!placed.stored)
                    co_return TicketOutcome::refused(placed.refusal);
                rig.balance_.updateFromBackend(placed.balance);
                rig.store_.storeTicket(placed.ticketId);
                co_return TicketOutcome::accepted(placed.ticketId);
            }
            // Committed late, lost, or a 5xx after commit: the terminal sees no proof either way.
            const bool commits = d.kind != Delivery::Kind::Dropped || rig.schedule_.chance(0.5);
            if (commits) {
                // key and bets are copied into the lambda because the coroutine may have finished
                // when the late commit fires.
                rig.schedule_.after(d.delay, [&rig, key, bets] {
                    const auto placed = rig.backend_.place(key, bets);
                    rig.schedule_.note(QStringLiteral("ticket %1 committed late: %2").arg(key, placed.stored ? placed.ticketId : placed.refusal));
                });
            }
            // After a 5xx the terminal resumes 1 ms after the commit landed; in every other late
            // case it waits out the full time-out.
            co_await rig.schedule_.wait(d.kind == Delivery::Kind::ServerErrorAfterCommit ? d.delay + Millis(1) : kSimTimeout);
            auto read = rig.readBalance();
            co_await std::move(read);
            co_return TicketOutcome::unknown(QStringLiteral("No answer"));
        }

    private:
        WheelSimRig &rig_;
    };

    class Claim : public ClaimPort {
    public:
        explicit Claim(WheelSimRig &rig) : rig_(rig) {}
        // Waits at most the time-out. A claim that commits on a ticket the backend has already
        // paid bumps claimsOfPaid_. The balance is taken from the claim's answer only for a paid
        // claim with an on-time reply; every other path re-reads the balance.
        QCoro::Task<> claim(QString ticketId) override
        {
            WheelSimRig &rig = rig_;
            const Delivery d = rig.delivery();
            rig.schedule_.note(QStringLiteral("claim %1").arg(ticketId));
            co_await rig.schedule_.wait(std::min(d.delay, kSimTimeout));
            const bool commits = d.kind != Delivery::Kind::Dropped || rig.schedule_.chance(0.5);
            if (commits) {
                if (rig.backend_.claimsOf(ticketId) > 0)
                    ++rig.claimsOfPaid_;
                const auto paid = rig.backend_.claim(ticketId);
                if (paid && d.kind == Delivery::Kind::Reply && d.delay < kSimTimeout) {
                    rig.balance_.updateFromBackend(*paid);
                    co_return;
                }
            }
            auto read = rig.readBalance();
            co_await std::move(read);
        }

    private:
        WheelSimRig &rig_;
    };

    class Queries : public RoundQueriesPort<G> {
    public:
        explicit Queries(WheelSimRig &rig) : rig_(rig) {}
        // A dropped query never reaches the backend. Another late or failed kind still runs the
        // backend check but discards its answer, and both return nothing.
        QCoro::Task<std::optional<ChecklastbetState<G>>> checkLastBet() override
        {
            WheelSimRig &rig = rig_;
            const Delivery d = rig.delivery();
            co_await rig.schedule_.wait(std::min(d.delay, kSimTimeout));
            if (d.kind == Delivery::Kind::Dropped)
                co_return std::nullopt;
            const auto answer = rig.backend_.check();
            if (d.kind != Delivery::Kind::Reply || d.delay >= kSimTimeout)
                co_return std::nullopt;
            rig.schedule_.note(QStringLiteral("check: win %1 ticket '%2'").arg(answer.win).arg(answer.ticketId));
            co_return ChecklastbetStateLoaded<G>{QString::number(answer.win), answer.ticketId, false};
        }
        void fetchResults() override
        {
            WheelSimRig &rig = rig_;
            // Before any draw there is nothing to report, so no results arrive.
            if (!rig.lastDrawn_)
                return;
            const auto drawn = *rig.lastDrawn_;
            // The drawn pair is copied, so a later draw does not change this report, which arrives
            // as the only result after 10–600 ms.
            rig.schedule_.after(Millis(rig.schedule_.pick(10, 600)), [&rig, drawn] {
                rig.engine_.results(Last10dataStateLoaded<G>{{Last10Result<G>{drawn.second, QString::number(drawn.first)}}});
            });
        }
        void fetchDrawTime() override {}

    private:
        WheelSimRig &rig_;
    };

    class Store : public PendingWinPort {
    public:
        explicit Store(WheelSimRig &rig) : rig_(rig) {}
        QCoro::Task<std::optional<PendingWin>> read() override
        {
            // The store's delays differ: a write (3 ms) and a remove (2 ms) started at the same
            // instant finish remove first and write second.
            co_await rig_.schedule_.wait(Millis(2));
            co_return std::optional<PendingWin>(rig_.stored_); // a copy: the promise moves from what it is given
        }
        QCoro::Task<> write(PendingWin win) override
        {
            co_await rig_.schedule_.wait(Millis(3));
            rig_.schedule_.note(QStringLiteral("pending win stored: %1").arg(win.value));
            rig_.stored_ = win;
        }
        QCoro::Task<> remove() override
        {
            co_await rig_.schedule_.wait(Millis(2));
            rig_.schedule_.note(QStringLiteral("pending win deleted"));
            rig_.stored_.reset();
        }

    private:
        WheelSimRig &rig_;
    };

    class Balance : public BalancePort {
    public:
        explicit Balance(WheelSimRig &rig) : rig_(rig) {}
        QCoro::Task<> readAgain() override { return rig_.readBalance(); }

    private:
        WheelSimRig &rig_;
    };

    class Sounds : public SoundPort {
    public:
        void play(RoundSound) override {}
        void stopHoldLoop() override {}
        void stopAll() override {}
    };

    class Animation : public AnimationPort {
    public:
        explicit Animation(WheelSimRig &rig) : rig_(rig) {}
        // Takes the timeline's first character as the wheel's digit, so "7" and "77" both give 7.
        // A name not starting with a digit leaves the last digit in place.
        void playTimeline(const QString &name) override
        {
            bool ok = false;
            const int digit = name.left(1).toInt(&ok);
            if (ok)
                rig_.wheel_ = digit;
            rig_.schedule_.note(QStringLiteral("wheel: %1").arg(name));
        }
        void playSliderTimeline(const QString &) override {}

    private:
        WheelSimRig &rig_;
    };

public:
    // The round the fake backend drew last: its number and x-value.
    void drawn(int number, int xValue) { lastDrawn_ = std::make_pair(number, xValue); }
    std::optional<std::pair<int, int>> lastDrawn() const { return lastDrawn_; }

private:
    Schedule &schedule_;
    FakeBackend<WheelBets> backend_;
    RoundState<G> state_;
    BalanceCubit balance_;
    WheelBetCubit<G> bets_;
    socketio::Client socket_{quietSocket()};
    TimerCubit<G> timer_;
    PrevBlinkCubit<G> prevBlink_;
    WinningNumberCubit<G> winning_;
    ChecklastbetCubit<G> check_;
    StoreTicketCubit<G> store_;
    BetPlacedMessageCubit<G> betPlaced_;
    Ticket ticket_;
    Claim claim_;
    Queries queries_;
    Store pendingWin_;
    Balance balancePort_;
    Sounds sound_;
    Animation animation_;
    WheelRoundEngine<G> engine_;

    // Keeps the table listener alive; destroyed before bets_ because members are destroyed in
    // reverse order.
    Subscription tableWatch_;
    int lastTotal_ = 0;
    // Tables are numbered from 1; each Sent copies the value current at its send.
    unsigned table_ = 1;
    int nextKey_ = 1;
    std::vector<Sent> sent_;
    std::optional<PendingWin> stored_;
    std::optional<int> wheel_;
    std::optional<std::pair<int, int>> lastDrawn_;
    // Counts claims that committed on a ticket the backend had already paid; any non-zero value is
    // a double payout.
    int claimsOfPaid_ = 0;
    bool takeBlinkSeen_ = false;
    QString failureSeen_;
    bool shown_ = false;
};

} // namespace tarvo::sim
