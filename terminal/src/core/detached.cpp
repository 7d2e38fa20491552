#include "core/detached.h"

#include "core/errorlog.h"

namespace tarvo {

namespace {
QCoro::Task<> guarded(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        logException(std::current_exception(), QLatin1String(kZoneGuardSource));
    }
}
} // namespace

void runDetached(QCoro::Task<> task)
{
    // QCoro tasks start eagerly and free themselves when done, so the handle may go.
    (void)guarded(std::move(task));
}

} // namespace tarvo
