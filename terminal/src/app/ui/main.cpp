#include "app/config.h"
#include "app/servicenotifier.h"
#include "app/ui/application.h"
#include "app/ui/myapp.h"
#include "app/ui/startup.h"
#include "core/detached.h"

#include <memory>

using namespace tarvo;

int main(int argc, char **argv)
{
    Application app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tarvona"));
    QCoreApplication::setApplicationName(QStringLiteral("tarvo-terminal"));
    QCoreApplication::setApplicationVersion(appVersion());
    if (const int code = prepareStartUp(QCoreApplication::arguments()); code >= 0)
        return code;

    // Pings from the first turn of the event loop: start-up's loading must not stall it either.
    ServiceNotifier notifier(ServiceNotifier::fromEnvironment(), realTimerSource());
    notifier.start();
    std::unique_ptr<MyApp> root;
    runDetached(startUp(root, [&notifier] { notifier.notifyReady(); }));
    const int code = app.exec();
    root.reset();
    return code;
}
