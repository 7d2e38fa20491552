#pragma once

#include <QCoro/QCoroTask>

namespace tarvo {

// Starts `task` without waiting for it. A failure escaping it goes to the error log (zone guard).
void runDetached(QCoro::Task<> task);

} // namespace tarvo
