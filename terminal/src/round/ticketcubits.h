#pragma once

#include "core/cubit.h"
#include "core/games.h"
#include "round/roundqueries.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <variant>

namespace tarvo {

class BalanceCubit;

// The id of this round's accepted ticket, shown on the top panel until Take or a reset.
struct StoreTicketStatInitial {};
struct StoreTicketLoaded {
    QString ticketId;
};
using StoreTicketState = std::variant<StoreTicketStatInitial, StoreTicketLoaded>;

template <class G>
class StoreTicketCubit : public Cubit<StoreTicketState> {
public:
    StoreTicketCubit() : Cubit(StoreTicketStatInitial{}) {}
    void storeTicket(const QString &ticketId) { emit(StoreTicketLoaded{ticketId}); }
    void clearTicket() { emit(StoreTicketStatInitial{}); }
};

// Kept for the screens that reset it; it never holds anything else.
struct BetplaceMessagerStateInitial {};

template <class G>
class BetPlacedMessageCubit : public Cubit<BetplaceMessagerStateInitial> {
public:
    BetPlacedMessageCubit() : Cubit(BetplaceMessagerStateInitial{}) {}
    void resetBetPlaced()
        requires WheelGame<G>
    {
        emit(BetplaceMessagerStateInitial{});
    }
};

template <class G>
struct ClaimTicketStateInitial {};
// A claim succeeded (a new value every time).
template <class G>
struct ClaimTicketStateLoaded {};
template <class G>
using ClaimTicketState = std::variant<ClaimTicketStateInitial<G>, ClaimTicketStateLoaded<G>>;

// Claims a won ticket ("Take"). A claim that fails or is refused changes nothing; the next
// last-bet check offers the win again. A claim whose outcome is unknown (no answer in time, a
// reply that does not read) may have paid, so the balance is read again (`refreshBalance`).
template <class G>
class ClaimTicketCubit : public Cubit<ClaimTicketState<G>> {
public:
    using BalanceRefresh = std::function<QCoro::Task<>()>;

    explicit ClaimTicketCubit(ChecklastbetCubit<G> &checkLastBet, BalanceRefresh refreshBalance = {})
        : Cubit<ClaimTicketState<G>>(ClaimTicketStateInitial<G>{}), checkLastBet_(checkLastBet),
          refreshBalance_(std::move(refreshBalance))
    {
    }

    QCoro::Task<> initializeClaimTicket(QString ticketId, BalanceCubit &balance);

    ChecklastbetCubit<G> &checkLastBet() const { return checkLastBet_; }

private:
    ChecklastbetCubit<G> &checkLastBet_;
    BalanceRefresh refreshBalance_;
};

extern template class ClaimTicketCubit<Game1>;
extern template class ClaimTicketCubit<Game2>;
extern template class ClaimTicketCubit<Game3>;
extern template class ClaimTicketCubit<Game4>;

using StoreGame1TicketCubit = StoreTicketCubit<Game1>;
using StoreGame2TicketCubit = StoreTicketCubit<Game2>;
using StoreGame3TicketCubit = StoreTicketCubit<Game3>;
using StoreGame4TicketCubit = StoreTicketCubit<Game4>;

using BetplaceMessageCubit = BetPlacedMessageCubit<Game1>;
using Game2BetplaceMessageCubit = BetPlacedMessageCubit<Game2>;
using Game3BetplaceMessageCubit = BetPlacedMessageCubit<Game3>;
using game4BetplaceMessageCubit = BetPlacedMessageCubit<Game4>;

using Game1ClaimTicketCubit = ClaimTicketCubit<Game1>;
using Game1ClaimTicketStateInitial = ClaimTicketStateInitial<Game1>;
using Game1ClaimTicketStateLoaded = ClaimTicketStateLoaded<Game1>;
using Game2ClaimTicketCubit = ClaimTicketCubit<Game2>;
using Game2ClaimTicketStateInitial = ClaimTicketStateInitial<Game2>;
using Game2ClaimTicketStateLoaded = ClaimTicketStateLoaded<Game2>;
using Game3ClaimTicketCubit = ClaimTicketCubit<Game3>;
using Game3ClaimTicketStateInitial = ClaimTicketStateInitial<Game3>;
using Game3ClaimTicketStateLoaded = ClaimTicketStateLoaded<Game3>;
using game4ClaimTicketCubit = ClaimTicketCubit<Game4>;
using game4ClaimTicketStateInitial = ClaimTicketStateInitial<Game4>;
using game4ClaimTicketStateLoaded = ClaimTicketStateLoaded<Game4>;

} // namespace tarvo
