// One frame of the login background painters at 1920 × 1080, as the login screen draws them.
#include "widgets/bordershinepainter.h"
#include "widgets/meshpainter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Times the whole loop, so each result includes clearing and the painter setup as well as the
// paint; frames must be positive, since it divides the total.
template <typename Paint> double microsecondsPerFrame(QImage &target, int frames, Paint paint)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < frames; ++i) {
        target.fill(Qt::black);
        QPainter painter(&target);
        // Progress steps evenly from 0 up to (frames-1)/frames: with 200 frames, 0, 0.005, …
        // 0.995, never reaching 1.
        paint(painter, double(i) / frames);
    }
    return double(clock.nsecsElapsed()) / 1000.0 / frames;
}

} // namespace

int main(int argc, char **argv)
{
    // Defaults to offscreen so the benchmark runs without a display, while a platform already set
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QRectF box(0, 0, 1920, 1080);
    QImage target(box.size().toSize(), QImage::Format_ARGB32_Premultiplied);

    QElapsedTimer clock;
    clock.start();
    // Timed apart so this one-off preparation stays out of the per-frame mesh figure.
    tarvo::MeshPainter::prepare();
    std::printf("blurring the three mesh glows (once per process): %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);

    const int frames = 200;
    // Painting nothing leaves the cost of fill and painter alone, the baseline to read the other
    // two against.
    const double clear = microsecondsPerFrame(target, frames, [](QPainter &, double) {});
    const double mesh = microsecondsPerFrame(target, frames, [&](QPainter &p, double progress) {
        tarvo::MeshPainter(progress).paint(p, box);
    });
    const double shine = microsecondsPerFrame(target, frames, [&](QPainter &p, double progress) {
        tarvo::BorderShinePainter(progress).paint(p, QRectF(660, 240, 600, 600));
    });
    std::printf("clearing the 1920x1080 frame: %.0f us\n", clear);
    std::printf("mesh frame (incl. clearing): %.0f us (%d frames)\n", mesh, frames);
    std::printf("border shine frame (incl. clearing): %.0f us (%d frames)\n", shine, frames);
    return 0;
}
