#pragma once

// A roulette round engine on its own: the game's containers, fake collaborators and virtual time.
// The fakes answer after delays of virtual time; what they answer is set by the test.

#include "account/balancecubit.h"
#include "core/session.h"
#include "core/timersource.h"
#include "net/preferences.h"
#include "net/socketio/client.h"
#include "roulette/rouletteroundengine.h"
#include "round/roundports.h"
#include "round/roundstate.h"
#include "roundsim.h"

#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo::test {

// Virtual time for a rig: the simulator's clock with one fixed seed (the rig's fakes choose nothing).
class SimClock {
public:
    VirtualTimerSource &timers() { return schedule_.timers(); }
    auto after(Millis ms) { return schedule_.wait(ms); }
    void at(Millis ms, std::function<void()> fn) { schedule_.after(ms, std::move(fn)); }
    void advance(Millis by) { schedule_.runUntil(schedule_.now() + by); }
    Millis now() const { return schedule_.now(); }

private:
    sim::Schedule schedule_{0};
};

// The round's collaborators as a test scripts them. Each answer waits `delay` of virtual time.
template <class G>
class ScriptedPorts : public TicketPort<NumberAmounts>,
                      public ClaimPort,
                      public RoundQueriesPort<G>,
                      public PendingWinPort,
                      public BalancePort,
                      public SoundPort,
                      public AnimationPort {
public:
    ScriptedPorts(SimClock &clock, BalanceCubit &balance, StoreTicketCubit<G> &store)
        : clock_(clock), balance_(balance), store_(store)
    {
    }

    // What the next ticket, check and claim answer. `backend` is the backend's balance: an accepted
    // ticket takes its stakes, and so does an unknown outcome when `unknownTaken`.
    TicketOutcome ticketAnswer = TicketOutcome::accepted();
    double backend = 1000;
    bool unknownTaken = false;
    QString ticketId = QStringLiteral("T1");
    std::optional<ChecklastbetState<G>> checkAnswer;
    Millis delay{100};

    std::vector<NumberAmounts> tickets;
    QStringList claims;
    int checks = 0;
    int resultFetches = 0;
    int balanceReads = 0;
    std::optional<QString> stored;
    QStringList timelines;
    QList<RoundSound> sounds;

    QCoro::Task<TicketOutcome> send(NumberAmounts bets) override
    {
        tickets.push_back(bets);
        const TicketOutcome answer = ticketAnswer;
        co_await clock_.after(delay);
        const bool taken = answer.kind == TicketOutcome::Kind::Accepted
                           || (answer.kind == TicketOutcome::Kind::Unknown && unknownTaken);
        if (taken)
            backend -= bets.total();
        if (answer.kind == TicketOutcome::Kind::Accepted) {
            balance_.updateFromBackend(backend);
            store_.storeTicket(ticketId);
        } else if (answer.kind == TicketOutcome::Kind::Unknown) {
            balance_.updateFromBackend(backend); // the sender reads it again
        }
        co_return answer;
    }
    QCoro::Task<> claim(QString id) override
    {
        claims << id;
        co_await clock_.after(delay);
    }
    QCoro::Task<std::optional<ChecklastbetState<G>>> checkLastBet() override
    {
        ++checks;
        const std::optional<ChecklastbetState<G>> answer = checkAnswer;
        co_await clock_.after(delay);
        co_return answer;
    }
    void fetchResults() override { ++resultFetches; }
    void fetchDrawTime() override {}
    QCoro::Task<std::optional<PendingWin>> read() override
    {
        co_await clock_.after(Millis(1));
        if (!stored)
            co_return std::nullopt;
        co_return PendingWin{*stored, std::nullopt};
    }
    QCoro::Task<> write(PendingWin win) override
    {
        co_await clock_.after(Millis(1));
        stored = win.value;
    }
    QCoro::Task<> remove() override
    {
        co_await clock_.after(Millis(1));
        stored.reset();
    }
    QCoro::Task<> readAgain() override
    {
        ++balanceReads;
        co_await clock_.after(delay);
        balance_.updateFromBackend(backend);
    }
    void play(RoundSound sound) override { sounds << sound; }
    void stopHoldLoop() override {}
    void stopAll() override {}
    void playTimeline(const QString &name) override { timelines << name; }
    void playSliderTimeline(const QString &) override {}

private:
    SimClock &clock_;
    BalanceCubit &balance_;
    StoreTicketCubit<G> &store_;
};

// One roulette game's containers, on the given timers, as the registry would hold them.
template <class G>
struct RouletteContainers {
    using Engine = RouletteRoundEngine<G>;

    explicit RouletteContainers(TimerSource &timers) : bets(balance, timers) {}

    typename Engine::Containers forEngine()
    {
        return {bets,      timer,       winning,       last10,  check,         store,
                prevBlink, wheelOption, overlayOption, balance, &tableOverlay, &wheelOverlay};
    }
    // One countdown event as the round feed hands it on.
    void count(int c) { timer.onCountdown(QJsonObject{{QStringLiteral("countdown"), c}}); }
    // A draw's number handed on by the feed (`stamp` from winning.drawArrived() when it came).
    void handOn(const QString &number, bool fromServer, quint64 stamp)
    {
        WinningNumberStateLoaded<G> loaded;
        if constexpr (std::is_same_v<G, Game4>)
            loaded.winningNumber = number;
        else
            loaded.winningNumber = number == QLatin1String("00") ? 37 : number.toInt();
        loaded.fromServer = fromServer;
        loaded.draw = stamp;
        winning.emit(loaded);
    }
    double staked() const { return bets.state().numberBets.total(); }

    // Never connects: the feed's countdown is handed to it directly.
    static socketio::Options quietSocket()
    {
        socketio::Options options;
        options.autoConnect = false;
        options.reconnection = false;
        return options;
    }

    QTemporaryDir prefsDir;
    Preferences prefs{prefsDir.filePath(QStringLiteral("prefs.json"))};
    socketio::Client socket{quietSocket()};
    BalanceCubit balance;
    RouletteBetCubit<G> bets;
    TimerCubit<G> timer{[this] { bets.stopAllBlink(); }, socket};
    WinningNumberCubit<G> winning;
    Last10dataCubit<G> last10;
    ChecklastbetCubit<G> check;
    StoreTicketCubit<G> store;
    PrevBlinkCubit<G> prevBlink;
    WheelOverlayOptionCubit<G> wheelOption;
    OverlayOptionCubit<G> overlayOption{prefs};
    OverlayCubit<G, TableOverlay> tableOverlay;
    OverlayCubit<G, WheelOverlay> wheelOverlay;
};

// One game's containers, engine and scripted fakes. The screen is not shown until attach().
struct ClockFirst {
    SimClock clock;
};

template <class G>
struct RouletteRig : ClockFirst, RouletteContainers<G> {
    using Engine = RouletteRoundEngine<G>;
    using Base = RouletteContainers<G>;

    explicit RouletteRig(double startBalance = 1000) : Base(clock.timers())
    {
        state.reset();
        ports.backend = startBalance;
        session().balance = startBalance;
        this->balance.updateFromBackend(startBalance);
        engine = std::make_unique<Engine>(
            this->forEngine(), RoundPorts<G>{ports, ports, ports, ports, ports, ports, ports, clock.timers()}, state);
    }
    ~RouletteRig()
    {
        // Replies a case left waiting finish while the engine and its ports still live (a
        // coroutine left suspended would leak its frame).
        clock.advance(Millis(60000));
        engine.reset();
        state.reset();
    }

    // The counts from `from` down to `to`, a virtual second apart.
    void countDown(int from, int to)
    {
        for (int c = from; c >= to; --c) {
            this->count(c);
            clock.advance(Millis(1000));
        }
    }
    // A draw event: counted as it comes, handed on `handOnAfter` later (the feed reads the store).
    void draw(const QString &number, Millis handOnAfter = Millis(0), bool fromServer = true)
    {
        const quint64 stamp = this->winning.drawArrived();
        if (handOnAfter.count() == 0)
            this->handOn(number, fromServer, stamp);
        else
            clock.at(handOnAfter, [this, number, fromServer, stamp] { this->handOn(number, fromServer, stamp); });
    }
    void settle() { clock.advance(Millis(5000)); }
    const RoundFlags &flags() const { return state.flags(); }

    static ChecklastbetState<G> win(const QString &amount, const QString &ticket)
    {
        return ChecklastbetStateLoaded<G>{amount, ticket, true};
    }

    RoundState<G> state{clock.timers()};
    ScriptedPorts<G> ports{clock, this->balance, this->store};
    std::unique_ptr<Engine> engine;
};

} // namespace tarvo::test
