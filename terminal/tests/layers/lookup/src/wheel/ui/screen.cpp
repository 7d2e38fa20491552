#include "core/registry.h"

// A view reaching for what it shows instead of being handed it (lines 6 and 7 are refused).
void showBalance()
{
    auto &balance = lookup<BalanceCubit>();
    auto &player = RiveManager<Game1>::instance();
}
