/*
 * Implements every port a roulette round engine uses by forwarding to the game's containers, the
 * sign-in, the game block store and the sound and animation singletons. The container references
 * are taken from the registry once, at construction, so those containers must outlive this object.
 * Sends, claims, checks, block-store calls and balance reads are awaited and reported back to the
 * engine. Result and draw-time fetches, and sounds, are started with runDetached so the caller
 * does not wait.
 */
#include "app/rouletteports.h"

#include "account/authcubit.h"
#include "account/balancecubit.h"
#include "core/detached.h"
#include "core/registry.h"
#include "round/betplacedata.h"
#include "round/roundqueries.h"
#include "round/ticketcubits.h"
#include "services/animation/rivemanagers.h"
#include "services/audio/audiohelper.h"
#include "services/gameblockdbhelper.h"

namespace tarvo {

template <class G>
RouletteRealPorts<G>::RouletteRealPorts(Registry &registry)
    : auth_(registry.get<AuthCubit>()),
      balance_(registry.get<BalanceCubit>()),
      store_(registry.get<StoreTicketCubit<G>>()),
      claim_(registry.get<ClaimTicketCubit<G>>()),
      check_(registry.get<ChecklastbetCubit<G>>()),
      last10_(registry.get<Last10dataCubit<G>>()),
      drawTime_(registry.get<DrawtimeDateCubit<G>>())
{
}

template <class G>
RoundPorts<G> RouletteRealPorts<G>::ports()
{
    // One object fills seven of the roles; only the timer source comes from elsewhere.
    return RoundPorts<G>{*this, *this, *this, *this, *this, *this, *this, realTimerSource()};
}

template <class G>
QCoro::Task<TicketOutcome> RouletteRealPorts<G>::send(NumberAmounts bets)
{
    try {
        QCoro::Task<QJsonObject> sent = BetPlaceData<G>::send(std::move(bets), auth_, store_, balance_);
        co_await std::move(sent);
    } catch (const BetPlacementError &error) {
        co_return error.refused() ? TicketOutcome::refused(error.message()) : TicketOutcome::unknown(error.message());
    } catch (...) {
        co_return TicketOutcome::unknown(QStringLiteral("Unexpected error during bet placement"));
    }
    co_return TicketOutcome::accepted();
}

template <class G>
QCoro::Task<> RouletteRealPorts<G>::claim(QString ticketId)
{
    QCoro::Task<> claim = claim_.initializeClaimTicket(std::move(ticketId), balance_);
    co_await std::move(claim);
}

template <class G>
QCoro::Task<std::optional<ChecklastbetState<G>>> RouletteRealPorts<G>::checkLastBet()
{
    // A failed check keeps the container's state: only a new state is an answer.
    int answers = 0;
    // Counts the states published while the check runs. The subscription ends when the coroutine
    // returns.
    const Subscription counted = check_.listen([&answers](const ChecklastbetState<G> &) { ++answers; });
    // A weak handle: if the container is destroyed during the await, its state is not read.
    const auto alive = check_.lifetime();
    QCoro::Task<> check = check_.checkLastBetData();
    co_await std::move(check);
    // For example, a check that publishes one state gives answers 1, and that state is returned. A
    // failed check that publishes nothing gives nullopt, even though an older state is still held.
    if (alive.expired() || answers == 0)
        co_return std::nullopt;
    co_return check_.state();
}

template <class G>
void RouletteRealPorts<G>::fetchResults()
{
    runDetached(last10_.fetchLast10Results());
}

template <class G>
void RouletteRealPorts<G>::fetchDrawTime()
{
    runDetached(drawTime_.fetchDrawDateAndTime());
}

template <class G>
QCoro::Task<std::optional<PendingWin>> RouletteRealPorts<G>::read()
{
    // The value is stored under the game's own block key; no stored value means no pending win.
    QCoro::Task<std::optional<QString>> value = GameBlockDBHelper::getGameValue(QString(G::blockKey));
    const std::optional<QString> held = co_await std::move(value);
    if (!held)
        co_return std::nullopt;
    // Only the value is read back; xValue is always returned empty, even when one was written.
    co_return PendingWin{*held, std::nullopt};
}

template <class G>
QCoro::Task<> RouletteRealPorts<G>::write(PendingWin win)
{
    QCoro::Task<> set = GameBlockDBHelper::setGameValue(QString(G::blockKey), win.value, win.xValue);
    co_await std::move(set);
}

template <class G>
QCoro::Task<> RouletteRealPorts<G>::remove()
{
    QCoro::Task<> removed = GameBlockDBHelper::deleteByKey(QString(G::blockKey));
    co_await std::move(removed);
}

template <class G>
QCoro::Task<> RouletteRealPorts<G>::readAgain()
{
    QCoro::Task<> read = auth_.refreshBalance();
    co_await std::move(read);
}

template <class G>
void RouletteRealPorts<G>::play(RoundSound sound)
{
    AudioHelper &audio = AudioHelper::instance();
    switch (sound) {
    // Each sound is started detached, so play returns at once. A value outside the listed cases
    // plays nothing.
    case RoundSound::Timer: runDetached(audio.playTimerSound()); break;
    case RoundSound::BetOk: runDetached(audio.playBetOKSound()); break;
    case RoundSound::Tap: runDetached(audio.playOnTapSound()); break;
    case RoundSound::Chip: runDetached(audio.playChipSelectSound()); break;
    case RoundSound::HoldLoop: runDetached(audio.playLongPressLoop()); break;
    case RoundSound::Win: runDetached(audio.playWinSound()); break;
    case RoundSound::Lose: runDetached(audio.playLoseSound()); break;
    case RoundSound::Take: runDetached(audio.playTakeSound()); break;
    case RoundSound::Spin: runDetached(audio.playSpinRouletteWheelSound()); break;
    }
}

template <class G>
void RouletteRealPorts<G>::stopHoldLoop()
{
    AudioHelper::instance().stopLongPressLoop();
}

template <class G>
void RouletteRealPorts<G>::stopAll()
{
    AudioHelper::instance().stopAllAudio();
}

template <class G>
void RouletteRealPorts<G>::playTimeline(const QString &name)
{
    RiveManager<G>::instance().playTimeline(name);
}

// These match the extern declarations in the header, so only Game3 and Game4 are built here.
template class RouletteRealPorts<Game3>;
template class RouletteRealPorts<Game4>;

} // namespace tarvo
