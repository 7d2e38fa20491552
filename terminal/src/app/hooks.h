#pragma once

namespace tarvo {

// Routes Qt's critical and fatal messages (and the warnings that mean a real fault) to the
// error log after printing them as Qt would.
void installToolkitHook();
// Logs what reaches the top of the process unhandled: std::terminate and fatal signals.
void installPlatformHook();

} // namespace tarvo
