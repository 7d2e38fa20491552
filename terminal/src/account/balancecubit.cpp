/*
 * Keeps the shown balance equal to the backend's last balance minus what the tracked tables hold
 * unsent. updateFromBackend stores and counts each backend value, and reapplyBackend recomputes
 * the shown balance whenever either side changes.
 */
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

void BalanceCubit::updateFromBackend(double backend)
{
    backend_ = backend;
    ++backendReads_;
    reapplyBackend();
}

void BalanceCubit::reapplyBackend()
{
    // Nothing is shown until a backend balance lands; a backend balance of 500 with tables holding
    // 120 shows 380.
    if (backend_)
        updateBalance(*backend_ - unheldStakes());
}

void BalanceCubit::trackTable(const void *table, std::function<double()> unheld)
{
    if (unheld)
        tables_[table] = std::move(unheld);
    else
        tables_.erase(table);
}

double BalanceCubit::unheldStakes() const
{
    double total = 0.0;
    for (const auto &[game, unheld] : tables_)
        total += unheld();
    return total;
}

} // namespace tarvo
