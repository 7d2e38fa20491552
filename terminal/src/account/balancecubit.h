#pragma once

#include "core/cubit.h"

#include <variant>

namespace tarvo {

struct BalanceInitial {};
struct BalanceLoaded {
    double balance = 0.0;
};
using BalanceState = std::variant<BalanceInitial, BalanceLoaded>;

// The balance every screen shows. Every change of the session balance goes through here.
class BalanceCubit : public Cubit<BalanceState> {
public:
    BalanceCubit() : Cubit(BalanceInitial{}) {}

    // Sets the session balance and shows it.
    void updateBalance(double balance);
    // The balance shown: 0 until one is known.
    double shownBalance() const;
};

} // namespace tarvo
