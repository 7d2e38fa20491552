#pragma once

namespace tarvo {

class RoundEngines;

// Hands the lobby the screens its four game cards open; each game screen is a view of its game's
// engine in `engines`.
void installGameScreens(RoundEngines &engines);

} // namespace tarvo
