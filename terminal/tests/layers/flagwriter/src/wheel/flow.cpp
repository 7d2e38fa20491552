#include "core/games.h"

// Two writes of a round flag outside its writers: both refused.
void lockByHand()
{
    tarvo::roundFlagsStorage<tarvo::Game1>().betsLocked = true;
    const_cast<tarvo::RoundFlags &>(tarvo::roundFlags<tarvo::Game2>()).takePending = true;
}

bool readIsFine() { return tarvo::roundFlags<tarvo::Game1>().betsLocked; }
