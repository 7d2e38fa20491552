#pragma once

#include "core/games.h"
#include "round/roundports.h"

#include <memory>

namespace tarvo {

class Registry;

// The real collaborators of game G's round engine: the backend's routes, the game block store,
// the audio engine and the game's animation player.
template <class G>
class RealRoundPorts {
public:
    explicit RealRoundPorts(Registry &registry);
    ~RealRoundPorts();
    RealRoundPorts(const RealRoundPorts &) = delete;
    RealRoundPorts &operator=(const RealRoundPorts &) = delete;

    RoundPorts<G> ports();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

extern template class RealRoundPorts<Game1>;
extern template class RealRoundPorts<Game2>;
extern template class RealRoundPorts<Game3>;
extern template class RealRoundPorts<Game4>;

} // namespace tarvo
