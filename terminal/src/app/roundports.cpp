/*
 * Adapts game G's registry containers and process-wide singletons to the port interfaces its round
 * engine calls. Each adapter looks its containers up once, at construction, and keeps references
 * to them, so the registry must outlive it. RealRoundPorts holds one instance of each adapter in a
 * heap-allocated Parts. ports() hands out references to those instances together with the real
 * timer source, so a returned RoundPorts is usable only while its RealRoundPorts lives. Wheel-only
 * behaviour (x-value counts, slider timelines, the wheel spin sound) is chosen at compile time
 * with WheelGame<G>.
 */
#include "app/roundports.h"

#include "core/detached.h"
#include "core/errorlog.h"
#include "core/registry.h"
#include "round/betplacedata.h"
#include "round/numberamounts.h"
#include "round/wheelbets.h"
#include "round/roundqueries.h"
#include "round/ticketcubits.h"
#include "services/animation/rivemanagers.h"
#include "services/audio/audiohelper.h"
#include "services/gameblockdbhelper.h"
#include "account/authcubit.h"
#include "account/balancecubit.h"

namespace tarvo {

namespace {

template <class G>
class Ticket : public TicketPort<typename RoundTraits<G>::Bets> {
public:
    using Bets = typename RoundTraits<G>::Bets;
    explicit Ticket(Registry &r)
        : auth_(r.get<AuthCubit>()), store_(r.get<StoreTicketCubit<G>>()), balance_(r.get<BalanceCubit>())
    {
    }

    // Maps bet placement to an outcome. On success it is accepted. A BetPlacementError becomes
    // refused or unknown, as the error reports. Any other exception is logged under
    // "<name>Screen.betOk" and becomes unknown. The failure path builds its outcome after the
    // handlers, from the two locals.
    QCoro::Task<TicketOutcome> send(Bets bets) override
    {
        QString failure;
        bool refused = false;
        try {
            auto send = BetPlaceData<G>::send(std::move(bets), auth_, store_, balance_);
            co_await std::move(send);
            // Read after the send finishes. With any other store state the outcome is still
            // accepted, just without a ticket id.
            const auto *stored = std::get_if<StoreTicketLoaded>(&store_.state());
            TicketOutcome accepted = TicketOutcome::accepted();
            if (stored)
                accepted.ticketId = stored->ticketId;
            co_return accepted;
        } catch (const BetPlacementError &error) {
            failure = error.message();
            refused = error.refused();
        } catch (...) {
            logException(std::current_exception(), QStringLiteral("%1Screen.betOk").arg(G::name));
            failure = QStringLiteral("Unexpected error during bet placement");
        }
        co_return refused ? TicketOutcome::refused(failure) : TicketOutcome::unknown(failure);
    }

private:
    AuthCubit &auth_;
    StoreTicketCubit<G> &store_;
    BalanceCubit &balance_;
};

template <class G>
class Claim : public ClaimPort {
public:
    explicit Claim(Registry &r) : claim_(r.get<ClaimTicketCubit<G>>()), balance_(r.get<BalanceCubit>()) {}
    // Returns the container's own task rather than awaiting it here, so the claim runs on the
    // caller's await.
    QCoro::Task<> claim(QString ticketId) override { return claim_.initializeClaimTicket(std::move(ticketId), balance_); }

private:
    ClaimTicketCubit<G> &claim_;
    BalanceCubit &balance_;
};

template <class G>
class Queries : public RoundQueriesPort<G> {
public:
    explicit Queries(Registry &r)
        : check_(r.get<ChecklastbetCubit<G>>()), last10_(r.get<Last10dataCubit<G>>()),
          drawTime_(r.get<DrawtimeDateCubit<G>>()), registry_(r)
    {
    }

    // The state the check's reply emitted, if it emitted one.
    QCoro::Task<std::optional<ChecklastbetState<G>>> checkLastBet() override
    {
        // The slot is shared between the listener and this coroutine. Initial states are ignored,
        // so if the check emits nothing else the result is nullopt.
        auto answer = std::make_shared<std::optional<ChecklastbetState<G>>>();
        // Kept until the coroutine returns, so the listener stays attached across the await below.
        Subscription seen = check_.listen([answer](const ChecklastbetState<G> &state) {
            if (!std::holds_alternative<ChecklastbetStateInitial<G>>(state))
                *answer = state;
        });
        auto check = check_.checkLastBetData();
        co_await std::move(check);
        co_return *answer;
    }
    // Fire-and-forget: failures end up with runDetached, and the results reach the screens through
    // the containers, not through the caller.
    void fetchResults() override { runDetached(last10_.fetchLast10Results()); }
    void fetchDrawTime() override { runDetached(drawTime_.fetchDrawDateAndTime()); }
    void fetchXValueCounts() override
    {
        // Roulette games have no x-value container, so for them this does nothing.
        if constexpr (WheelGame<G>)
            runDetached(registry_.get<XvalueCountCubit<G>>().getXValueCount());
    }

private:
    ChecklastbetCubit<G> &check_;
    Last10dataCubit<G> &last10_;
    DrawtimeDateCubit<G> &drawTime_;
    Registry &registry_;
};

template <class G>
class PendingWinStore : public PendingWinPort {
public:
    // The x-value is read only after a value was found. A present value with an absent x-value
    // still counts as a pending win.
    QCoro::Task<std::optional<PendingWin>> read() override
    {
        const QString key(G::blockKey);
        auto valueTask = GameBlockDBHelper::getGameValue(key);
        const std::optional<QString> value = co_await std::move(valueTask);
        if (!value)
            co_return std::nullopt;
        auto xTask = GameBlockDBHelper::getGameXValue(key);
        const std::optional<QString> xValue = co_await std::move(xTask);
        co_return PendingWin{*value, xValue};
    }
    QCoro::Task<> write(PendingWin win) override
    {
        // Both fields go under the game's block key, which is the same key that read and remove
        // use.
        return GameBlockDBHelper::setGameValue(QString(G::blockKey), win.value, win.xValue);
    }
    QCoro::Task<> remove() override { return GameBlockDBHelper::deleteByKey(QString(G::blockKey)); }
};

class Balance : public BalancePort {
public:
    explicit Balance(Registry &r) : auth_(r.get<AuthCubit>()) {}
    QCoro::Task<> readAgain() override { return auth_.refreshBalance(); }

private:
    AuthCubit &auth_;
};

template <class G>
class Sounds : public SoundPort {
public:
    void play(RoundSound sound) override
    {
        AudioHelper &audio = AudioHelper::instance();
        // Each sound starts detached and never blocks the caller. Spin picks the wheel or roulette
        // sound by the game's kind.
        switch (sound) {
        case RoundSound::Timer: runDetached(audio.playTimerSound()); break;
        case RoundSound::BetOk: runDetached(audio.playBetOKSound()); break;
        case RoundSound::Tap: runDetached(audio.playOnTapSound()); break;
        case RoundSound::Chip: runDetached(audio.playChipSelectSound()); break;
        case RoundSound::HoldLoop: runDetached(audio.playLongPressLoop()); break;
        case RoundSound::Win: runDetached(audio.playWinSound()); break;
        case RoundSound::Lose: runDetached(audio.playLoseSound()); break;
        case RoundSound::Take: runDetached(audio.playTakeSound()); break;
        case RoundSound::Spin:
            if constexpr (WheelGame<G>)
                runDetached(audio.playSpinWheelSound());
            else
                runDetached(audio.playSpinRouletteWheelSound());
            break;
        }
    }
    void stopHoldLoop() override { AudioHelper::instance().stopLongPressLoop(); }
    void stopAll() override { AudioHelper::instance().stopAllAudio(); }
};

template <class G>
class Animation : public AnimationPort {
public:
    void playTimeline(const QString &name) override { RiveManager<G>::instance().playTimeline(name); }
    void playSliderTimeline(const QString &name) override
    {
        // Roulette games have no slider, so the call is ignored for them.
        if constexpr (WheelGame<G>)
            RiveManager<G>::instance().playSliderTimeline(name);
    }
};

} // namespace

template <class G>
struct RealRoundPorts<G>::Parts {
    // Only the adapters that hold registry references take r. The rest are default-constructed,
    // and all are built in declaration order.
    explicit Parts(Registry &r) : ticket(r), claim(r), queries(r), balance(r) {}
    Ticket<G> ticket;
    Claim<G> claim;
    Queries<G> queries;
    PendingWinStore<G> pendingWin;
    Balance balance;
    Sounds<G> sound;
    Animation<G> animation;
};

template <class G>
RealRoundPorts<G>::RealRoundPorts(Registry &registry) : parts_(std::make_unique<Parts>(registry))
{
}

template <class G>
RealRoundPorts<G>::~RealRoundPorts() = default;

template <class G>
RoundPorts<G> RealRoundPorts<G>::ports()
{
    Parts &p = *parts_;
    // References into parts_: valid only as long as this object is.
    return {p.ticket, p.claim, p.queries, p.pendingWin, p.balance, p.sound, p.animation, realTimerSource()};
}

// These match the extern declarations in the header, so the templates are compiled only in this
// file.
template class RealRoundPorts<Game1>;
template class RealRoundPorts<Game2>;
template class RealRoundPorts<Game3>;
template class RealRoundPorts<Game4>;

} // namespace tarvo
