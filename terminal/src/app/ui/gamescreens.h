#pragma once

namespace tarvo {

// Hands the lobby the screens its four game cards open.
void installGameScreens();

} // namespace tarvo
