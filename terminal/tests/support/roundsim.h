#pragma once

// The round simulator's parts shared by the game families: a seeded schedule on a virtual clock
// and a fake backend with its own ledger. A family's simulator adds its engine, the fake ports
// over this backend and its invariants.

#include "core/timersource.h"
#include "round/roundports.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace tarvo::sim {

// The seeds to run: the one in `seedVariable` alone (replayed with a trace), else `count` seeds
// (or the number in `countVariable`) from a fixed start, so a CI failure names its seed.
struct SeedPlan {
    std::vector<quint64> seeds;
    bool replay = false;
};

inline SeedPlan seedPlan(const char *seedVariable, const char *countVariable, int count, quint64 start)
{
    SeedPlan plan;
    bool ok = false;
    const quint64 one = qEnvironmentVariable(seedVariable).toULongLong(&ok);
    if (ok) {
        plan.seeds.push_back(one);
        plan.replay = true;
        return plan;
    }
    const int n = qEnvironmentVariableIntValue(countVariable, &ok);
    if (ok && n > 0)
        count = n;
    std::mt19937_64 seeds(start);
    for (int i = 0; i < count; ++i)
        plan.seeds.push_back(seeds() & 0xffffffffULL);
    return plan;
}

// One schedule: random choices from its seed and events on its virtual clock. Events are kept
// until the schedule ends, so an event may resume a coroutine that ends the event's own scope.
class Schedule {
public:
    explicit Schedule(quint64 seed, bool tracing = false) : seed_(seed), rng_(seed), tracing_(tracing) {}

    quint64 seed() const { return seed_; }
    VirtualTimerSource &timers() { return timers_; }
    Millis now() const { return timers_.now(); }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    template <class T>
    const T &oneOf(const std::vector<T> &options)
    {
        return options.at(static_cast<size_t>(pick(0, static_cast<int>(options.size()) - 1)));
    }

    void after(Millis delay, std::function<void()> event)
    {
        auto fired = std::make_shared<bool>(false);
        ++pending_;
        auto timer = timers_.createTimer([this, fired, event = std::move(event)] {
            if (std::exchange(*fired, true))
                return;
            --pending_;
            event();
        });
        timer->start(delay, false);
        events_.push_back(std::move(timer));
    }

    // An awaitable that resumes the coroutine `delay` later on this clock.
    auto wait(Millis delay)
    {
        struct Wait {
            Schedule &schedule;
            Millis delay;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) { schedule.after(delay, [handle] { handle.resume(); }); }
            void await_resume() const noexcept {}
        };
        return Wait{*this, delay};
    }

    // Runs the events and the program's timers due until `time`.
    void runUntil(Millis time) { timers_.advanceTo(time); }
    // Runs on until no event and no timer is left (every reply in, every timer done), at most `limit`.
    bool settle(Millis limit)
    {
        const Millis end = now() + limit;
        while ((pending_ > 0 || liveTimers() > 0) && now() < end)
            timers_.advance(Millis(100));
        return pending_ == 0 && liveTimers() == 0;
    }
    int pendingEvents() const { return pending_; }

    void note(const QString &line)
    {
        if (tracing_)
            trace_ << QStringLiteral("%1 ms: %2").arg(now().count(), 7).arg(line);
    }
    bool tracing() const { return tracing_; }
    const QStringList &trace() const { return trace_; }

private:
    int liveTimers() const { return timers_.activeTimers() - pending_; }

    quint64 seed_;
    std::mt19937_64 rng_;
    bool tracing_;
    VirtualTimerSource timers_;
    std::vector<std::unique_ptr<SourceTimer>> events_;
    int pending_ = 0;
    QStringList trace_;
};

// A backend with its own ledger: tickets keyed by their idempotency key (a repeat answers as
// the first did), one round open for tickets at a time, wins paid once.
template <class Bets>
class FakeBackend {
public:
    struct Ticket {
        QString id;
        QString key;
        Bets bets;
        double stake = 0;
        int round = 0;
        std::optional<double> win; // none until drawn
        bool lossReported = false;
        bool claimed = false;
    };
    struct Placed {
        bool stored = false;
        QString ticketId;
        QString refusal;
        double balance = 0;
    };
    struct Check {
        double win = 0;
        QString ticketId; // empty: nothing open
    };

    using Total = std::function<double(const Bets &)>;
    // What a ticket wins on a drawn number (and multiplier).
    using Payout = std::function<double(const Bets &, const QString &number, int multiplier)>;

    FakeBackend(double balance, Total total, Payout payout)
        : balance_(balance), total_(std::move(total)), payout_(std::move(payout))
    {
    }

    double balance() const { return balance_; }
    int round() const { return round_; }
    bool takesTickets() const { return open_; }
    const std::vector<Ticket> &tickets() const { return tickets_; }

    // Betting of the open round ends (its countdown passed the last count that takes tickets).
    void closeRound() { open_ = false; }

    Placed place(const QString &key, const Bets &bets)
    {
        if (auto it = answers_.find(key); it != answers_.end())
            return it->second;
        Placed answer;
        const double stake = total_(bets);
        if (!open_)
            answer.refusal = QStringLiteral("Betting is closed for this round");
        else if (!(stake > 0))
            answer.refusal = QStringLiteral("A ticket needs at least one bet");
        else if (stake > balance_)
            answer.refusal = QStringLiteral("Insufficient balance");
        if (answer.refusal.isEmpty()) {
            balance_ -= stake;
            Ticket ticket{QString::number(nextId_++), key, bets, stake, round_, std::nullopt, false, false};
            tickets_.push_back(ticket);
            answer.stored = true;
            answer.ticketId = ticket.id;
        }
        answer.balance = balance_;
        answers_[key] = answer;
        return answer;
    }

    // The open round is drawn: its tickets are settled and the next round opens.
    void draw(const QString &number, int multiplier)
    {
        for (Ticket &ticket : tickets_) {
            if (ticket.round == round_ && !ticket.win)
                ticket.win = payout_(ticket.bets, number, multiplier);
        }
        lastDrawn_ = round_;
        ++round_;
        open_ = true;
    }

    // An unclaimed win of any round first; else the last drawn round's unreported loss; else nothing.
    Check check()
    {
        for (auto it = tickets_.rbegin(); it != tickets_.rend(); ++it) {
            if (it->win && *it->win > 0 && !it->claimed)
                return {*it->win, it->id};
        }
        for (auto it = tickets_.rbegin(); it != tickets_.rend(); ++it) {
            if (it->round == lastDrawn_ && it->win && *it->win <= 0 && !it->lossReported) {
                it->lossReported = true;
                return {0, it->id};
            }
        }
        return {};
    }

    // Pays a won ticket once: the new balance, or none (not a win, or claimed already).
    std::optional<double> claim(const QString &ticketId)
    {
        for (Ticket &ticket : tickets_) {
            if (ticket.id != ticketId)
                continue;
            if (!ticket.win || *ticket.win <= 0 || ticket.claimed)
                return std::nullopt;
            ticket.claimed = true;
            balance_ += *ticket.win;
            ++claims_[ticketId];
            return balance_;
        }
        return std::nullopt;
    }
    int claimsOf(const QString &ticketId) const
    {
        const auto it = claims_.find(ticketId);
        return it == claims_.end() ? 0 : it->second;
    }
    // Wins drawn and not claimed yet.
    double unclaimedWins() const
    {
        double sum = 0;
        for (const Ticket &ticket : tickets_) {
            if (ticket.win && *ticket.win > 0 && !ticket.claimed)
                sum += *ticket.win;
        }
        return sum;
    }

private:
    double balance_;
    Total total_;
    Payout payout_;
    int round_ = 1;
    int lastDrawn_ = 0;
    bool open_ = true;
    int nextId_ = 101;
    std::vector<Ticket> tickets_;
    std::map<QString, Placed> answers_;
    std::map<QString, int> claims_;
};

// How the fake network treats one request: its reply arrives after `delay`, or is lost (the
// terminal sees a time-out), or the request commits and a 5xx comes back.
struct Delivery {
    enum class Kind { Reply, Dropped, ServerErrorAfterCommit };
    Kind kind = Kind::Reply;
    Millis delay{50};
};

// A random delivery: mostly quick replies, some slow ones past the terminal's time-out, some lost
// and some 5xx after the backend committed.
inline Delivery randomDelivery(Schedule &schedule, Millis timeout)
{
    const int roll = schedule.pick(0, 99);
    if (roll < 70)
        return {Delivery::Kind::Reply, Millis(schedule.pick(10, 900))};
    if (roll < 80)
        return {Delivery::Kind::Reply, timeout + Millis(schedule.pick(100, 4000))};
    if (roll < 90)
        return {Delivery::Kind::Dropped, timeout};
    return {Delivery::Kind::ServerErrorAfterCommit, Millis(schedule.pick(10, 900))};
}

} // namespace tarvo::sim
