// Times one wheel frame at 1920×1080 and the start-up steps that load sound and animation files.
// Usage: bench_wheel [--save DIR]   (DIR receives a PNG of each measured frame)
#include "app/rivefiles.h"
#include "core/assets.h"
#include "services/animation/artboardrenderer.h"
#include "services/animation/rivemanagers.h"
#include "services/audio/audiohelper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace tarvo;
using namespace tarvo::anim;

namespace {

QTextStream out(stdout);

// Sorts a copy and takes the element at size/2, so for an even count it is the upper of the two
// middle values; for 120 values that is index 60.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class Manager>
void frame(const char *label, Manager &player, const QString &spin, const QString &saveDir)
{
    player.setSpinSound({});
    player.playTimeline(spin);
    Artboard &artboard = *player.artboard();
    artboard.advance(1.5); // mid-spin: everything that moves is moving

    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    ArtboardRenderer renderer;
    QElapsedTimer t;
    t.start();
    {
        // The painter ends with this block before the clock is read, so finishing the paint counts
        // in the first frame, as p.end() does in the loop.
        image.fill(Qt::black);
        QPainter p(&image);
        renderer.render(p, artboard, QRectF(image.rect()));
    }
    const double cold = t.nsecsElapsed() / 1e6;

    std::vector<double> warm;
    // 120 steps of 1/60 s draw two more seconds of the spin after the first frame.
    for (int i = 0; i < 120; ++i) {
        // The artboard advances before the clock restarts, so only the fill and the drawing are
        // timed.
        artboard.advance(1.0 / 60);
        t.restart();
        image.fill(Qt::black);
        QPainter p(&image);
        renderer.render(p, artboard, QRectF(image.rect()));
        p.end();
        warm.push_back(t.nsecsElapsed() / 1e6);
    }
    out << QStringLiteral("%1: first frame (draws the cache) %2 ms; next frames median %3 ms, worst %4 ms\n")
               .arg(QLatin1String(label))
               .arg(cold, 0, 'f', 2)
               .arg(median(warm), 0, 'f', 2)
               .arg(*std::max_element(warm.begin(), warm.end()), 0, 'f', 2);
    // Only the last frame drawn is saved, as <label>.png in the given directory.
    if (!saveDir.isEmpty())
        image.save(saveDir + QStringLiteral("/%1.png").arg(QLatin1String(label)));
}

} // namespace

int main(int argc, char **argv)
{
    // A platform already set in the environment is kept; otherwise offscreen lets the benchmark
    // run without a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // indexOf gives -1 when the flag is absent, and index 0 is the program itself, so only a later
    // position with a following argument yields a directory.
    const int saveAt = int(args.indexOf(QStringLiteral("--save")));
    const QString saveDir = saveAt > 0 && saveAt + 1 < args.size() ? args[saveAt + 1] : QString();

    // Start-up step 8: the sound engine and the ten sounds (a failure means no sound, as at start-up).
    QElapsedTimer t;
    t.start();
    // Any exception is swallowed so the run continues without sound; the line below reports on or
    // off through isInitialized.
    try {
        QCoro::waitFor(AudioHelper::instance().initialize());
    } catch (...) {
    }
    out << QStringLiteral("AudioHelper::initialize: %1 ms (sound %2)\n")
               .arg(t.nsecsElapsed() / 1e6, 0, 'f', 2)
               .arg(AudioHelper::instance().isInitialized() ? QStringLiteral("on") : QStringLiteral("off"));

    // Start-up step 9: all four files, loaded side by side (first load in this process).
    t.restart();
    QCoro::waitFor(loadAndInitializeAllRiveFiles());
    out << QStringLiteral("loadAndInitializeAllRiveFiles: %1 ms\n").arg(t.nsecsElapsed() / 1e6, 0, 'f', 2);

    // Twenty rounds load all four files again directly, and the median over them is reported apart
    // from the first, combined load.
    std::vector<double> parses;
    for (int i = 0; i < 20; ++i) {
        t.restart();
        for (const char *file : {"assets/game1/game_1.riv", "assets/game2/game_2.riv", "assets/game3/game_3.riv",
                                 "assets/game4/game_4.riv"})
            AnimationFile::load(assetPath(QLatin1String(file)));
        parses.push_back(t.nsecsElapsed() / 1e6);
    }
    out << QStringLiteral("reading and parsing the four files: median %1 ms\n").arg(median(parses), 0, 'f', 2);

    frame("game1-1920x1080", Gam11riveManager::instance(), QStringLiteral("7"), saveDir);
    // The second game1 frame is taken with the slider timeline also playing, so the band's motion
    // is drawn too.
    Gam11riveManager::instance().playSliderTimeline(QStringLiteral("slider"));
    frame("game1-slider-1920x1080", Gam11riveManager::instance(), QStringLiteral("7"), saveDir);
    frame("game3-1920x1080", Single0riveManager::instance(), QStringLiteral("Timeline 17"), saveDir);
    frame("game4-1920x1080", Double0Game4RiveManager::instance(), QStringLiteral("Timeline 00"), saveDir);
    return 0;
}
