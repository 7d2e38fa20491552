/*
 * Ends the process, or calls a replacement instead while one is set, and reads the device id. The
 * replacement lives in a function-local static that is built on first use.
 */
#include "core/platform.h"

#include <QSysInfo>

#include <cstdlib>

namespace tarvo::platform {

namespace {
std::function<void()> &endReplacement()
{
    static std::function<void()> replacement;
    return replacement;
}
} // namespace

std::optional<QString> deviceUniqueId()
{
    const QByteArray id = QSysInfo::machineUniqueId();
    if (id.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(id);
}

// std::_Exit skips atexit handlers and the destructors of static objects.
void endProcess() { std::_Exit(EXIT_SUCCESS); }

void replaceEndProcess(std::function<void()> replacement) { endReplacement() = std::move(replacement); }

void requestEndProcess()
{
    if (endReplacement()) {
        endReplacement()();
        return;
    }
    endProcess();
}

} // namespace tarvo::platform
