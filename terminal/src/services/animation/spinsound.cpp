/*
 * Starts the shared audio helper's roulette spin sound and hands the task to runDetached instead
 * of awaiting it.
 */
#include "services/animation/spinsound.h"

#include "core/detached.h"
#include "services/audio/audiohelper.h"

namespace tarvo::anim {

void playRouletteSpinSound()
{
    runDetached(AudioHelper::instance().playSpinRouletteWheelSound());
}

} // namespace tarvo::anim
