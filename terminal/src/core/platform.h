#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tarvo::platform {

// The device identifier sent with the login and every ticket (the machine id on Linux,
// the machine GUID on Windows); none when the system has none.
std::optional<QString> deviceUniqueId();

// Ends the program's own process at once, without any clean-up.
[[noreturn]] void endProcess();
// Ends the process, or, while a replacement is set (tests), only calls it and returns.
void requestEndProcess();
// An empty function restores the real end.
void replaceEndProcess(std::function<void()> replacement);

} // namespace tarvo::platform
