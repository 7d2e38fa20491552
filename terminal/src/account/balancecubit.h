#pragma once

#include "core/cubit.h"

#include <functional>
#include <map>
#include <optional>
#include <variant>

namespace tarvo {

struct BalanceInitial {};
struct BalanceLoaded {
    double balance = 0.0;
};
using BalanceState = std::variant<BalanceInitial, BalanceLoaded>;

// The balance every screen shows. Every change of the session balance goes through here.
// Shown = the backend's last balance minus the stakes on the games' tables that the backend does
// not hold; each game's table reports that amount through `trackTable`.
class BalanceCubit : public Cubit<BalanceState> {
public:
    BalanceCubit() : Cubit(BalanceInitial{}) {}

    // Sets the session balance and shows it.
    void updateBalance(double balance);
    // The balance shown: 0 until one is known.
    double shownBalance() const;

    // A balance read from the backend (sign-in, ticket, claim).
    void updateFromBackend(double backend);
    // Shows the last backend balance again, less what the tables now hold unsent.
    void reapplyBackend();
    // How many backend balances have landed so far; a mark taken before a request tells whether
    // a balance read after it has landed since.
    quint64 backendReads() const { return backendReads_; }

    // `unheld` answers the amount of `table` that the backend does not hold; an empty function
    // forgets the table.
    void trackTable(const void *table, std::function<double()> unheld);
    double unheldStakes() const;

private:
    std::map<const void *, std::function<double()>> tables_;
    std::optional<double> backend_;
    quint64 backendReads_ = 0;
};

} // namespace tarvo
