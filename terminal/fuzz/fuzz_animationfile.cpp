// An animation file through the reader, and what the player asks of what it accepted: a value of
// every track at any time, the pocket under the pointer and each pocket's resting rotation.
#include "fuzzinput.h"
#include "services/animation/animationfile.h"

#include <cmath>
#include <cstdlib>

using namespace tarvo::anim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    AnimationFile file;
    try {
        file = AnimationFile::parse(tarvo::fuzz::bytes(data, size));
    } catch (const AnimationFileError &) {
        return 0; // refused with a reason; any other exception escapes and is a finding
    }
    if (file.artboards.empty() || file.mainArtboard < 0 || file.mainArtboard >= int(file.artboards.size()))
        std::abort();
    for (const ArtboardDesc &board : file.artboards) {
        const WheelShape &wheel = board.wheel;
        if (wheel.pockets.size() < 2)
            std::abort();
        const auto checkPocket = [&](double rotation) {
            const int pocket = wheel.pocketAt(rotation);
            if (pocket < 0 || pocket >= int(wheel.pockets.size()))
                std::abort();
        };
        for (double rotation : {-725.5, -1.0, 0.0, 17.25, 359.999, 1e6})
            checkPocket(rotation);
        for (int i = 0; i < int(wheel.pockets.size()); ++i) {
            const double resting = wheel.restingRotation(i);
            if (!(resting >= 0 && resting < 360) || wheel.pocketAt(resting) != i)
                std::abort();
        }
        for (const Timeline &timeline : board.timelines) {
            for (const Track &track : timeline.tracks) {
                for (double t : {-1.0, 0.0, timeline.duration / 3, timeline.duration, timeline.duration + 1}) {
                    const double value = track.valueAt(t);
                    if (!std::isfinite(value))
                        std::abort();
                    if (track.property == Property::WheelRotation)
                        checkPocket(value); // the pocket under the pointer mid-animation
                }
            }
        }
    }
    return 0;
}
