#pragma once

namespace tarvo {

class RoundEngines;

// Hands the lobby the screens its four game cards open; the wheel screens are views of their
// game's engine in `engines`.
void installGameScreens(RoundEngines &engines);

} // namespace tarvo
