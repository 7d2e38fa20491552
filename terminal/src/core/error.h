#pragma once

#include "core/stacktrace.h"

#include <QString>

#include <stdexcept>

namespace tarvo {

// The program's own failures: a message and the stack where they were raised.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
    const StackTrace &stack() const { return stack_; }

protected:
    // For subclasses: `extraFrames` of their own constructors are left out of the trace.
    Error(const QString &message, int extraFrames);

private:
    StackTrace stack_;
};

} // namespace tarvo
