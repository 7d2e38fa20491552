#pragma once

#include "core/games.h"
#include "round/numberamounts.h"
#include "round/roundports.h"

namespace tarvo {

class AuthCubit;
class BalanceCubit;
class Registry;
template <class G>
class ChecklastbetCubit;
template <class G>
class ClaimTicketCubit;
template <class G>
class DrawtimeDateCubit;
template <class G>
class Last10dataCubit;
template <class G>
class StoreTicketCubit;

// The real collaborators of a roulette game's round engine: the ticket sender, the claim and the
// round queries over the backend, the game block store, the sign-in's balance read, the sound
// player and the game's animation player.
template <class G>
class RouletteRealPorts final : public TicketPort<NumberAmounts>,
                                public ClaimPort,
                                public RoundQueriesPort<G>,
                                public PendingWinPort,
                                public BalancePort,
                                public SoundPort,
                                public AnimationPort {
public:
    explicit RouletteRealPorts(Registry &registry);

    RoundPorts<G> ports();

    QCoro::Task<TicketOutcome> send(NumberAmounts bets) override;
    QCoro::Task<> claim(QString ticketId) override;
    QCoro::Task<std::optional<ChecklastbetState<G>>> checkLastBet() override;
    void fetchResults() override;
    void fetchDrawTime() override;
    QCoro::Task<std::optional<PendingWin>> read() override;
    QCoro::Task<> write(PendingWin win) override;
    QCoro::Task<> remove() override;
    QCoro::Task<> readAgain() override;
    void play(RoundSound sound) override;
    void stopHoldLoop() override;
    void stopAll() override;
    void playTimeline(const QString &name) override;
    void playSliderTimeline(const QString &) override {}

private:
    AuthCubit &auth_;
    BalanceCubit &balance_;
    StoreTicketCubit<G> &store_;
    ClaimTicketCubit<G> &claim_;
    ChecklastbetCubit<G> &check_;
    Last10dataCubit<G> &last10_;
    DrawtimeDateCubit<G> &drawTime_;
};

extern template class RouletteRealPorts<Game3>;
extern template class RouletteRealPorts<Game4>;

} // namespace tarvo
