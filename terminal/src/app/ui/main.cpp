#include "app/config.h"
#include "app/servicenotifier.h"
#include "app/ui/application.h"
#include "app/ui/myapp.h"
#include "app/ui/startup.h"
#include "core/detached.h"

#include <memory>

using namespace tarvo;

namespace {

void nameTheApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("tarvona"));
    QCoreApplication::setApplicationName(QStringLiteral("tarvo-terminal"));
    QCoreApplication::setApplicationVersion(appVersion());
}

// Help and version are answered without a window system: a shell without a display asks too.
bool onlyAnswers(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--version" || a == "-v" || a == "--help" || a == "-h" || a == "--help-all" || a == "-?")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (onlyAnswers(argc, argv)) {
        QCoreApplication app(argc, argv);
        nameTheApplication();
        return std::max(prepareStartUp(QCoreApplication::arguments()), 0);
    }

    Application app(argc, argv);
    nameTheApplication();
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
