/*
 * Wraps QApplication's event dispatch so that an exception escaping any handler is logged and
 * dispatch continues.
 */
#include "app/ui/application.h"

#include "core/errorlog.h"

namespace tarvo {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        logException(std::current_exception(), QLatin1String(kZoneGuardSource));
        // The failed event is reported as not handled.
        return false;
    }
}

} // namespace tarvo
