/*
 * Builds the program's error type from a message and the stack captured at construction.
 */
#include "core/error.h"

namespace tarvo {

Error::Error(const QString &message) : Error(message, 1) {}

Error::Error(const QString &message, int extraFrames)
    : std::runtime_error(message.toStdString()), stack_(StackTrace::capture(extraFrames))
{
}

} // namespace tarvo
