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

// Why a ticket was not placed: the backend's message or one of the fixed texts.
class BetPlacementError : public Error {
public:
    explicit BetPlacementError(const QString &message) : Error(message, 1) {}
};

// What refreshes the session token before the one repeat after status 401 (AuthCubit).
template <class T>
concept TokenRefresher = requires(T &auth) {
    { auth.refreshAuthToken() } -> std::same_as<QCoro::Task<>>;
};

// Sends the bets of a round as a ticket ("/api/game/confirmBet"). On acceptance it sets the
// balance, stores the ticket id and locks betting of this game only.
template <class G>
class BetPlaceData {
public:
    using Bets = typename RoundTraits<G>::Bets;

    static QJsonObject toJson(const Bets &bets);

    // Completes with the reply body; fails with BetPlacementError.
    template <TokenRefresher Auth>
    static QCoro::Task<QJsonObject> send(Bets bets, Auth &auth, StoreTicketCubit<G> &store, BalanceCubit &balance,
                                         bool retrying = false)
    {
        return sendBody(toJson(bets), [&auth] { return auth.refreshAuthToken(); }, store, balance, retrying);
    }

    static QCoro::Task<QJsonObject> sendBody(QJsonObject body, std::function<QCoro::Task<>()> refresh,
                                             StoreTicketCubit<G> &store, BalanceCubit &balance, bool retrying);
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
