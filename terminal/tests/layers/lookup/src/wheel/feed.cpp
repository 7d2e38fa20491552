#include "core/registry.h"

// Outside the handed folders a lookup is allowed.
void feed() { auto &timer = lookup<TimerCubit<Game1>>(); }
