#pragma once

namespace tarvo::anim {

// Starts the roulette spin sound without waiting; a failure goes to the error log.
void playRouletteSpinSound();

} // namespace tarvo::anim
