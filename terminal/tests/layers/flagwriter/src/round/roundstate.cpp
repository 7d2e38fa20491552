#include "core/games.h"

// The writer itself may.
void lock() { tarvo::roundFlagsStorage<tarvo::Game1>().betsLocked = true; }
