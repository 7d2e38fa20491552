#include "app/ui/startup.h"

#include "app/config.h"
#include "app/hooks.h"
#include "app/rivefiles.h"
#include "app/ui/myapp.h"
#include "lobby/ui/loginscreen.h"
#include "core/errorlog.h"
#include "core/memory.h"
#include "net/backendorigin.h"
#include "net/httpoverrides.h"
#include "services/audio/audiohelper.h"
#include "widgets/fonts.h"
#include "widgets/meshpainter.h"

#include <QCoro/QCoroFuture>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QTextStream>
#include <QTimer>

namespace tarvo {

namespace {
constexpr int kRefusedOptionExitCode = 2;
constexpr int kStartUpFailedExitCode = 3;

// Calls `done` once, after the window's first frame: the first expose or update request is where
// the widgets paint and flush.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWindow *window, std::function<void()> done) : QObject(window), done_(std::move(done))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool exposed = event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed();
        if (exposed || event->type() == QEvent::UpdateRequest) {
            watched->removeEventFilter(this);
            // Runs once the event has been handled, the frame with it.
            QTimer::singleShot(0, this, [this] {
                const auto done = std::move(done_);
                deleteLater();
                done();
            });
        }
        return false;
    }

private:
    std::function<void()> done_;
};
QCoro::Task<> initializeSound()
{
    try {
        co_await AudioHelper::instance().initialize();
    } catch (...) {
        // Start-up goes on without sound.
        logException(std::current_exception(), QLatin1String(kAudioInitializeSource));
    }
}

// The login screen's full-window vignette, for the size the root will have.
QFuture<QImage> prepareLoginVignette()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = config().windowed ? config().size : (screen ? screen->size() : QSize());
    if (!size.isValid() || !screen)
        return QtFuture::makeReadyFuture(QImage());
    return LoginScreen::prepareBeside(size, screen->devicePixelRatio());
}

} // namespace

int prepareStartUp(const QStringList &arguments)
{
    tuneAllocator();
    const ConfigResult parsed = parseCommandLine(arguments);
    if (!parsed.output.isEmpty()) {
        QTextStream(stdout) << parsed.output;
        return 0;
    }
    if (!parsed.config) {
        QTextStream(stderr) << parsed.error << '\n';
        return kRefusedOptionExitCode;
    }
    config() = *parsed.config;
    setBackendOrigin(config().backendOrigin);

    // Every TLS connection of the run is made with these settings. With an extra CA the system's
    // roots must be read as well (hundreds of files): a worker reads them, and requests, not the
    // window, wait for them.
    if (config().caFile.isEmpty())
        MyHttpOverrides::install(QString());
    else
        MyHttpOverrides::installBeside(config().caFile);

    logError(QStringLiteral("App started"), QStringLiteral("main()"));
    installToolkitHook();
    installPlatformHook();
    installFontSubstitutions();
    return -1;
}

QCoro::Task<> startUp(std::unique_ptr<MyApp> &root, std::function<void()> rootShown)
{
    // Beside the loading below: the font list and the login screen's glow pictures.
    QFuture<void> fonts = warmFonts();
    QFuture<QImage> glows = MeshPainter::prepareBeside();
    const QFuture<QImage> vignette = prepareLoginVignette();
    // The sounds and the animation files load on workers side by side.
    QCoro::Task<> sounds = initializeSound();
    QCoro::Task<> animations = loadAndInitializeAllRiveFiles();

    // Meanwhile the root is built; it shows only once the sounds and animation files are in.
    co_await fonts;
    co_await glows;
    MeshPainter::adopt(glows.results());
    root = std::make_unique<MyApp>();
    root->setWindowTitle(QStringLiteral("Tarvo Terminal"));

    co_await sounds;
    try {
        co_await animations;
    } catch (...) {
        // The root is never shown. Logged as the zone guard would, then the process ends with a
        // failure status, so that the kiosk's supervisor restarts it or reports it rather than
        // leaving a process without a window.
        logException(std::current_exception(), QLatin1String(kZoneGuardSource));
        root.reset();
        QTimer::singleShot(0, [] { QCoreApplication::exit(kStartUpFailedExitCode); });
        co_return;
    }

    QCoro::Task<QString> caFileChecked = MyHttpOverrides::caFileChecked();
    if (const QString refused = co_await caFileChecked; !refused.isEmpty()) {
        QTextStream(stderr) << refused << '\n';
        root.reset();
        QTimer::singleShot(0, [] { QCoreApplication::exit(kRefusedOptionExitCode); });
        co_return;
    }

    co_await vignette;
    if (config().windowed) {
        if (config().size.isValid())
            root->resize(config().size);
        root->show();
    } else {
        root->showFullScreen();
    }
    if (rootShown && root->windowHandle())
        new FirstFrameWatch(root->windowHandle(), std::move(rootShown));
    co_return;
}

} // namespace tarvo
