#pragma once

#include "core/error.h"
#include "core/games.h"
#include "round/roundtraits.h"
#include "round/ticketcubits.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

#include <concepts>
#include <functional>

namespace tarvo {

class BalanceCubit;

// Why a ticket was not placed: the backend's message or one of the fixed texts (what()).
class BetPlacementError : public Error {
public:
    BetPlacementError(const QString &message, bool refused) : Error(message, 1), refused_(refused) {}
    // True: the backend refused the ticket (a 4xx status, or a reply whose "success" is not true).
    // False: the outcome is unknown (a 5xx, no reply, a time-out, a reply that does not read);
    // the stakes may have been taken, and the balance has been read again from the backend.
    bool refused() const { return refused_; }

private:
    bool refused_;
};

// What the sender needs of the sign-in (AuthCubit): the token refresh before the one repeat after
// status 401, and, where it has one, `refreshBalance()` for a fresh balance from the backend after
// an unknown outcome.
template <class T>
concept TokenRefresher = requires(T &auth) {
    { auth.refreshAuthToken() } -> std::same_as<QCoro::Task<>>;
};

QCoro::Task<> noBalanceRefresh();

// The calls of the sign-in a ticket needs, without its type.
struct TicketAuth {
    std::function<QCoro::Task<>()> refreshToken;
    std::function<QCoro::Task<>()> refreshBalance;
};

// Sends the bets of a round as a ticket ("/api/game/confirmBet"). On acceptance it sets the
// balance, stores the ticket id and locks betting of this game only.
template <class G>
class BetPlaceData {
public:
    using Bets = typename RoundTraits<G>::Bets;

    static QJsonObject toJson(const Bets &bets);

    // Completes with the reply body when the ticket is accepted; fails with BetPlacementError.
    template <TokenRefresher Auth>
    static QCoro::Task<QJsonObject> send(Bets bets, Auth &auth, StoreTicketCubit<G> &store, BalanceCubit &balance,
                                         bool retrying = false)
    {
        TicketAuth calls{[&auth] { return auth.refreshAuthToken(); }, [&auth]() -> QCoro::Task<> {
                             if constexpr (requires { auth.refreshBalance(); })
                                 return auth.refreshBalance();
                             else
                                 return noBalanceRefresh();
                         }};
        return sendBody(toJson(bets), std::move(calls), store, balance, retrying);
    }

    // Posts `body` with a new idempotency key (net/requestkey.h).
    static QCoro::Task<QJsonObject> sendBody(QJsonObject body, TicketAuth auth, StoreTicketCubit<G> &store,
                                             BalanceCubit &balance, bool retrying);
};

extern template class BetPlaceData<Game1>;
extern template class BetPlaceData<Game2>;
extern template class BetPlaceData<Game3>;
extern template class BetPlaceData<Game4>;

using Game1BetPlaceData = BetPlaceData<Game1>;
using Game2BetPlaceData = BetPlaceData<Game2>;
using Game3BetPlaceData = BetPlaceData<Game3>;
using game4BetPlaceData = BetPlaceData<Game4>;

} // namespace tarvo
