// Frame cost of the wheel game screens at 1920×1080 (offscreen): the whole window's repaints while
// the wheel spins (median and 95th percentile, wall and CPU time), and the CPU share of one core
// while the screen stands between countdown ticks with nothing moving.
// Usage: bench_wheelscreens   (run with QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null)
#include "app/ui/myapp.h"
#include "services/animation/artboard.h"
#include "services/animation/rivemanagers.h"
#include "wheel/ui/wheelscreen.h"
#include "widgets/fonts.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTextStream>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <vector>

using namespace tarvo;

namespace {

QTextStream out(stdout);

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <class F>
bool waitFor(F done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        wait(20);
    return done();
}

// Times every repaint of the window (one UpdateRequest paints all its dirty regions).
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!recording || event->type() != QEvent::UpdateRequest)
            return QApplication::notify(receiver, event);
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        const bool done = QApplication::notify(receiver, event);
        frames.push_back(double(t.nsecsElapsed()) / 1e6);
        cpuFrames.push_back(threadCpuMs() - cpu);
        return done;
    }
    // CPU time of this thread: on a machine shared with builds, wall time mostly measures the wait.
    static double threadCpuMs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    }
    bool recording = false;
    std::vector<double> frames;
    std::vector<double> cpuFrames;
};

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <WheelGame G>
void measure(TimedApplication &app, MyApp &root, const char *label)
{
    auto *screen = new std::conditional_t<std::is_same_v<G, Game1>, Game1Screen, Game2Screen>;
    root.navigator()->push(screen);
    if (!waitFor([screen] { return screen->wheelWidget()->isShowingArtboard(); }, 10000)) {
        out << label << ": the wheel did not show\n";
        return;
    }
    auto &player = RiveManager<G>::instance();
    wait(1500); // the idle motion settles

    // Idle: nothing moves, the countdown does not tick (no backend).
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    wait(5000);
    const double idle = (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0);

    // Spins: the wheel and the band move for about 5 s each.
    app.frames.clear();
    app.cpuFrames.clear();
    app.recording = true;
    for (int spin = 0; spin < 3 && app.frames.size() < 300; ++spin) {
        player.playTimeline(QString::number((spin * 3 + 7) % 10));
        player.playSliderTimeline(QStringLiteral("slider"));
        wait(5200);
    }
    app.recording = false;
    out << label << ": " << app.frames.size() << " spin frames, median " << QString::number(percentile(app.frames, 0.5), 'f', 2)
        << " ms, 95th percentile " << QString::number(percentile(app.frames, 0.95), 'f', 2) << " ms (CPU time: median "
        << QString::number(percentile(app.cpuFrames, 0.5), 'f', 2) << " ms, 95th percentile "
        << QString::number(percentile(app.cpuFrames, 0.95), 'f', 2) << " ms); idle "
        << QString::number(idle * 100, 'f', 1) << " % of a core\n";
    out.flush();
    root.navigator()->pop();
    wait(100);
}

} // namespace

int main(int argc, char **argv)
{
    TimedApplication app(argc, argv);
    installFontSubstitutions();
    MyApp root;
    root.resize(1920, 1080);
    root.show();
    wait(500);
    measure<Game1>(app, root, "Game1Screen");
    measure<Game2>(app, root, "Game2Screen");
    return 0;
}
