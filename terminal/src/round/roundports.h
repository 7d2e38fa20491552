#pragma once

#include "core/games.h"
#include "core/timersource.h"
#include "round/roundqueries.h"
#include "round/roundtraits.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tarvo {

// The collaborators of a round engine, as small interfaces: `app` wires the real ones, tests
// wire fakes (tests/support/roundsim.h).

// How one ticket ended. Only a refusal proves the backend holds nothing of it.
struct TicketOutcome {
    enum class Kind { Accepted, Refused, Unknown };
    Kind kind = Kind::Accepted;
    QString message;  // why it was not placed
    QString ticketId; // of an accepted ticket, when its reply named it

    static TicketOutcome accepted(QString id = {}) { return {Kind::Accepted, {}, std::move(id)}; }
    static TicketOutcome refused(QString why) { return {Kind::Refused, std::move(why), {}}; }
    static TicketOutcome unknown(QString why) { return {Kind::Unknown, std::move(why), {}}; }
};

// Sends one table as one ticket (one idempotency key, its repeats included). On acceptance the
// balance shown and the held ticket id follow the reply; after an unknown outcome the balance has
// been read again.
template <class Bets>
class TicketPort {
public:
    virtual ~TicketPort() = default;
    virtual QCoro::Task<TicketOutcome> send(Bets bets) = 0;
};

// Claims a won ticket; the balance follows the backend's answer (or is read again).
class ClaimPort {
public:
    virtual ~ClaimPort() = default;
    virtual QCoro::Task<> claim(QString ticketId) = 0;
};

// The round's questions to the backend. The last-bet check completes with the state it read, or
// none when it failed (the previous state stands); the other answers go to their containers.
template <class G>
class RoundQueriesPort {
public:
    virtual ~RoundQueriesPort() = default;
    virtual QCoro::Task<std::optional<ChecklastbetState<G>>> checkLastBet() = 0;
    virtual void fetchResults() = 0;
    virtual void fetchDrawTime() = 0;
    // How often each x-value came today (wheel games).
    virtual void fetchXValueCounts() {}
};

// The won number kept until Take, across restarts (the game block store).
struct PendingWin {
    QString value;
    std::optional<QString> xValue;
};

class PendingWinPort {
public:
    virtual ~PendingWinPort() = default;
    virtual QCoro::Task<std::optional<PendingWin>> read() = 0;
    virtual QCoro::Task<> write(PendingWin win) = 0;
    virtual QCoro::Task<> remove() = 0;
};

// The backend's balance, asked again (the shown one follows through BalanceCubit).
class BalancePort {
public:
    virtual ~BalancePort() = default;
    virtual QCoro::Task<> readAgain() = 0;
};

enum class RoundSound { Timer, BetOk, Tap, Chip, HoldLoop, Win, Lose, Take, Spin };

class SoundPort {
public:
    virtual ~SoundPort() = default;
    virtual void play(RoundSound sound) = 0;
    virtual void stopHoldLoop() = 0;
    virtual void stopAll() = 0;
};

// The game's animation file: its wheel (or ball) and, for the wheel games, the result band.
class AnimationPort {
public:
    virtual ~AnimationPort() = default;
    virtual void playTimeline(const QString &name) = 0;
    virtual void playSliderTimeline(const QString &name) = 0;
};

// Everything a round engine of game G talks to, besides its containers.
template <class G>
struct RoundPorts {
    using Bets = typename RoundTraits<G>::Bets;

    TicketPort<Bets> &ticket;
    ClaimPort &claim;
    RoundQueriesPort<G> &queries;
    PendingWinPort &pendingWin;
    BalancePort &balance;
    SoundPort &sound;
    AnimationPort &animation;
    TimerSource &timers;
};

} // namespace tarvo
