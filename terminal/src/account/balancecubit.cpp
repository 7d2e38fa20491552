#include "account/balancecubit.h"

#include "core/session.h"

namespace tarvo {

void BalanceCubit::updateBalance(double balance)
{
    session().balance = balance;
    emit(BalanceLoaded{balance});
}

double BalanceCubit::shownBalance() const
{
    if (const auto *loaded = std::get_if<BalanceLoaded>(&state()))
        return loaded->balance;
    return 0.0;
}

} // namespace tarvo
