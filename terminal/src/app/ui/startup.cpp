#include "app/ui/startup.h"

#include "app/config.h"
#include "app/hooks.h"
#include "app/rivefiles.h"
#include "app/ui/myapp.h"
#include "core/errorlog.h"
#include "net/backendorigin.h"
#include "net/httpoverrides.h"
#include "services/audio/audiohelper.h"
#include "widgets/fonts.h"

#include <QTextStream>
#include <QTimer>

namespace tarvo {

namespace {
constexpr int kStartUpFailedExitCode = 3;
} // namespace

int prepareStartUp(const QStringList &arguments)
{
    const ConfigResult parsed = parseCommandLine(arguments);
    if (!parsed.config) {
        QTextStream(stderr) << parsed.error << '\n';
        return parsed.error.startsWith(QLatin1String("Usage:")) ? 0 : 2;
    }
    config() = *parsed.config;
    setBackendOrigin(config().backendOrigin);

    // Before the first request: every TLS connection of the run is made with these settings.
    try {
        MyHttpOverrides::install(config().caFile);
    } catch (const std::exception &failure) {
        QTextStream(stderr) << failure.what() << '\n';
        return 2;
    }

    logError(QStringLiteral("App started"), QStringLiteral("main()"));
    installToolkitHook();
    installPlatformHook();
    installFontSubstitutions();
    return -1;
}

QCoro::Task<> startUp(std::unique_ptr<MyApp> &root)
{
    try {
        co_await AudioHelper::instance().initialize();
    } catch (...) {
        // Start-up goes on without sound.
        logException(std::current_exception(), QLatin1String(kAudioInitializeSource));
    }

    try {
        co_await loadAndInitializeAllRiveFiles();
    } catch (...) {
        // The root is never shown. Logged as the zone guard would, then the process ends with a
        // failure status, so that the kiosk's supervisor restarts it or reports it rather than
        // leaving a process without a window.
        logException(std::current_exception(), QLatin1String(kZoneGuardSource));
        QTimer::singleShot(0, [] { QCoreApplication::exit(kStartUpFailedExitCode); });
        co_return;
    }

    root = std::make_unique<MyApp>();
    root->setWindowTitle(QStringLiteral("Tarvo Terminal"));
    if (config().windowed) {
        if (config().size.isValid())
            root->resize(config().size);
        root->show();
    } else {
        root->showFullScreen();
    }
    co_return;
}

} // namespace tarvo
