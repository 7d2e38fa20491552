#pragma once

#include <QString>

#include <vector>

namespace tarvo {

// A call stack taken where a failure is raised. Addresses are taken at once (cheap);
// file, line and column are resolved from the debug info only when the text is needed.
class StackTrace {
public:
    StackTrace() = default;
    // Builds a trace from text frames, one per line (used for traces that arrive as text).
    static StackTrace fromText(const QString &text);
    // The current stack below the caller's `skip` innermost frames.
    static StackTrace capture(int skip = 0);

    bool isEmpty() const { return addresses_.empty() && text_.isEmpty(); }
    // One frame a line: "#N symbol (file:///path:line:column)" for frames with source
    // information, "#N symbol (binary path)" for the others.
    QString toString() const;

private:
    std::vector<void *> addresses_;
    mutable QString text_;
};

} // namespace tarvo
