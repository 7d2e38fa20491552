/*
 * Tests the widget frame pipeline. FrameClock emits ticks only while a watched widget is actually
 * on screen, keeps counting time while it is not, and can be frozen, resumed and stopped.
 * LayerCache paints a layer once per content, size and device pixel ratio, can be painted ahead on
 * a worker and adopted, draws clipped to a region at an opacity, and drops its pixmap when its
 * page is covered. Navigator frees the top page's layers before building the next page. blitRegion
 * maps a high-ratio pixmap to logical coordinates, and MovingRect reports only the rectangles that
 * need repainting.
 */
#include "widgets/framepipeline.h"
#include "widgets/navigator.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

using namespace tarvo;

namespace {

// Records the paint events it gets.
class Canvas : public QWidget {
public:
    using QWidget::QWidget;
    // Optional drawing callback, handed the painter and the exposed region; painted accumulates
    // every region received so repaint areas can be compared exactly.
    std::function<void(QPainter &, const QRegion &)> paint;
    QRegion painted;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        painted += event->region();
        QPainter p(this);
        if (paint)
            paint(p, event->region());
    }
};

// A window holding a page and a same-sized cover. The cover starts hidden, and showing it hides
// the page completely.
struct Shown {
    QWidget window;
    Canvas *page;
    Canvas *cover;
    Shown()
    {
        window.resize(200, 120);
        page = new Canvas(&window);
        page->setGeometry(0, 0, 200, 120);
        cover = new Canvas(&window);
        cover->setGeometry(0, 0, 200, 120);
        // Marks the cover as painting every pixel it owns, so Qt treats the page beneath it as
        // fully obscured rather than merely overlapped.
        cover->setAttribute(Qt::WA_OpaquePaintEvent);
        cover->hide();
        window.show();
    }
};

} // namespace

class TestFramePipeline : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clockTicksOnlyWhileAWatchedWidgetShows_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("page hidden") << "hide";
        QTest::newRow("window minimised") << "minimise";
        QTest::newRow("page covered by an opaque page") << "cover";
    }
    void clockTicksOnlyWhileAWatchedWidgetShows()
    {
        QFETCH(QString, how);
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        FrameClock clock;
        QSignalSpy ticks(&clock, &FrameClock::tick);
        clock.watch(shown.page);
        // Watching a shown widget is not enough on its own; the clock must also be started.
        QVERIFY(!clock.isTicking()); // not started
        clock.start();
        QVERIFY(clock.isTicking());
        QTRY_VERIFY(ticks.count() >= 3);

        if (how == "hide")
            shown.page->hide();
        else if (how == "minimise")
            shown.window.showMinimized();
        else
            shown.cover->show();
        QTRY_VERIFY(!clock.isTicking());
        // Still running means time is counted; only ticking, which drives repaints, has stopped.
        QVERIFY(clock.isRunning());
        const qint64 before = clock.elapsedMs();
        const int count = ticks.count();
        // Waits three frame periods at the ambient rate, long enough that a running tick would
        // have fired several times.
        QTest::qWait(3 * 1000 / FrameClock::kAmbientFps);
        QCOMPARE(ticks.count(), count);
        // Only painting stopped: the time went on.
        QVERIFY(clock.elapsedMs() >= before + 3 * 1000 / FrameClock::kAmbientFps);

        if (how == "hide")
            shown.page->show();
        else if (how == "minimise")
            shown.window.showNormal();
        else
            shown.cover->hide();
        QTRY_VERIFY(clock.isTicking());
        QTRY_VERIFY(ticks.count() > count);
    }

    void clockWithoutShowingWidgetsNeverTicks()
    {
        FrameClock clock;
        QSignalSpy ticks(&clock, &FrameClock::tick);
        clock.start();
        QVERIFY(!clock.isTicking());
        {
            Canvas gone;
            clock.watch(&gone);
            gone.show();
            QVERIFY(QTest::qWaitForWindowExposed(&gone));
            QVERIFY(clock.isTicking());
        }
        // The watched widget was destroyed at the end of the scope, so the clock must stop ticking
        // instead of keeping a stale watch.
        QTRY_VERIFY(!clock.isTicking());
        const int count = ticks.count();
        QTest::qWait(100);
        QCOMPARE(ticks.count(), count);
    }

    void frozenClockStandsAndContinuesFromThere()
    {
        Canvas page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        FrameClock clock;
        clock.watch(&page);
        QSignalSpy ticks(&clock, &FrameClock::tick);
        clock.start();
        clock.freezeAt(2500);
        // freezeAt emits one tick itself so that the frozen frame gets painted once.
        QCOMPARE(ticks.count(), 2); // one on start, one for the frozen frame
        QVERIFY(clock.isFrozen());
        QVERIFY(!clock.isTicking());
        QTest::qWait(60);
        QCOMPARE(clock.elapsedMs(), 2500);
        QCOMPARE(ticks.count(), 2);
        clock.start();
        QVERIFY(clock.isTicking());
        // Restarting continues from the frozen 2500 ms rather than from zero or from wall time;
        // the 1000 ms bound leaves slack for a slow machine.
        QVERIFY(clock.elapsedMs() >= 2500 && clock.elapsedMs() < 2500 + 1000);
        clock.stop();
        const qint64 stood = clock.elapsedMs();
        QTest::qWait(30);
        QCOMPARE(clock.elapsedMs(), stood);
    }

    void layerIsPaintedOnceUntilItsContentOrSizeChanges()
    {
        int painted = 0;
        QSize paintedSize;
        LayerCache layer([&](QPainter &p, const QSize &size) {
            ++painted;
            paintedSize = size;
            p.fillRect(QRect(QPoint(), size), Qt::red);
        });
        const QPixmap &first = layer.pixmap(QSize(40, 30), 1.0);
        QCOMPARE(first.size(), QSize(40, 30));
        layer.pixmap(QSize(40, 30), 1.0);
        QCOMPARE(painted, 1);

        struct Step {
            const char *what;
            std::function<void()> change;
            QSize size;
            qreal dpr;
        };
        // Each step changes one input to the cache: content, logical size, ratio or an explicit
        // release. Each must cost exactly one new paint.
        const Step steps[] = {
            {"content", [&] { layer.invalidate(); }, QSize(40, 30), 1.0},
            {"size", [] {}, QSize(50, 30), 1.0},
            {"device pixel ratio", [] {}, QSize(50, 30), 2.0},
            {"released", [&] { layer.release(); }, QSize(50, 30), 2.0},
        };
        int expected = 1;
        for (const Step &step : steps) {
            step.change();
            const QPixmap &pixmap = layer.pixmap(step.size, step.dpr);
            QVERIFY2(painted == ++expected, step.what);
            // The pixmap is sized in device pixels; for example, 50 × 30 at ratio 2.0 gives 100 ×
            // 60.
            QCOMPARE(pixmap.size(), (QSizeF(step.size) * step.dpr).toSize());
            QCOMPARE(pixmap.devicePixelRatio(), step.dpr);
            QCOMPARE(paintedSize, step.size); // logical coordinates whatever the ratio
            // The bottom-right device pixel must be red, so the logical-size paint covers the
            // whole scaled pixmap.
            QCOMPARE(pixmap.toImage().pixelColor(pixmap.width() - 1, pixmap.height() - 1), QColor(Qt::red));
        }
        QCOMPARE(layer.paints(), expected);
    }

    // A layer painted ahead on a worker gives the pixels pixmap() paints, and is taken in only
    // for the size and ratio it was painted for.
    void layerPaintedAheadIsTheOnePixmapPaints()
    {
        const auto paint = [](QPainter &p, const QSize &size) {
            QRadialGradient g(QRectF(QPointF(), size).center(), size.width() / 2.0);
            // Semi-transparent stops make alpha handling matter, so any difference between the
            // Transparent and Opaque fills and the worker path would show up in the comparison.
            g.setColorAt(0, QColor(0, 0, 0, 0));
            g.setColorAt(1, QColor(20, 40, 200, 215));
            p.fillRect(QRect(QPoint(), size), g);
        };
        for (const LayerCache::Fill fill : {LayerCache::Fill::Transparent, LayerCache::Fill::Opaque}) {
            LayerCache painted(paint, fill);
            LayerCache ahead(paint, fill);
            // Paints on a QtConcurrent worker thread and blocks on the result; adopt() then hands
            // the image to the cache.
            const QImage image = QtConcurrent::run([&ahead] { return ahead.paintImage(QSize(60, 40), 2.0); }).result();
            ahead.adopt(image);
            QCOMPARE(ahead.pixmap(QSize(60, 40), 2.0).toImage(), painted.pixmap(QSize(60, 40), 2.0).toImage());
            // An adopted image does not count as a paint.
            QCOMPARE(ahead.paints(), 0);
            // The adopted image fits only ratio 2.0, so asking for 1.0 forces a real paint.
            ahead.pixmap(QSize(60, 40), 1.0);
            QCOMPARE(ahead.paints(), 1);
        }
    }

    void layerDrawsOnlyInsideTheRegionAtItsOpacity()
    {
        Canvas host;
        host.resize(100, 100);
        LayerCache layer([](QPainter &p, const QSize &size) { p.fillRect(QRect(QPoint(), size), QColor(0, 0, 255)); },
                         LayerCache::Fill::Opaque);
        QImage target(100, 100, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::white);
        QPainter p(&target);
        const QRegion region = QRegion(10, 10, 20, 20) + QRegion(60, 50, 30, 30);
        // An opaque blue layer at opacity 0.5 over white gives red ≈ 255 × 0.5 ≈ 128 and blue =
        // 255 × 0.5 + 255 × 0.5 = 255.
        layer.draw(p, &host, region, QPoint(0, 0), 0.5);
        p.end();
        // Samples every third pixel; each must be blended inside the region and untouched white
        // outside it.
        for (int y = 0; y < 100; y += 3) {
            for (int x = 0; x < 100; x += 3) {
                const QColor c = target.pixelColor(x, y);
                if (region.contains(QPoint(x, y)))
                    QVERIFY2(qAbs(c.red() - 128) <= 2 && c.blue() == 255, qPrintable(QString("%1,%2").arg(x).arg(y)));
                else
                    QCOMPARE(c, QColor(Qt::white));
            }
        }
    }

    void layerOfACoveredPageIsFreedAndPaintedAgainWhenDrawn()
    {
        QStackedWidget stack;
        stack.resize(100, 80);
        auto *page = new QWidget;
        auto *card = new Canvas(page);
        card->resize(40, 30);
        stack.addWidget(page);
        LayerCache layer([](QPainter &p, const QSize &size) { p.fillRect(QRect(QPoint(), size), Qt::red); });
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        // This overload takes the card widget and sizes the layer from it.
        QVERIFY(!layer.pixmap(card).isNull());

        // Hidden on its own (a blinking part), the layer stays; covered by another page, it goes.
        card->hide();
        card->show();
        QVERIFY(layer.isValid());
        auto *cover = new QWidget;
        stack.addWidget(cover);
        stack.setCurrentWidget(cover);
        // Switching the stack to another page drops the cached pixmap.
        QVERIFY(!layer.isValid());
        // Dropping the layer does not repaint it; the count stays at the first paint.
        QCOMPARE(layer.paints(), 1);

        stack.setCurrentWidget(page);
        // Drawing the uncovered page again repaints at the card's 40 × 30 size, which makes the
        // second paint.
        QCOMPARE(layer.pixmap(card).size(), QSize(40, 30));
        QCOMPARE(layer.paints(), 2);
    }

    void navigatorCoversTheTopPageBeforeItBuildsTheNext()
    {
        Navigator navigator;
        navigator.resize(100, 80);
        auto *lobby = new Canvas;
        navigator.push(lobby);
        LayerCache layer([](QPainter &p, const QSize &size) { p.fillRect(QRect(QPoint(), size), Qt::red); });
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QVERIFY(!layer.pixmap(lobby).isNull());

        bool layerHeldWhileBuilding = true;
        // The builder records whether the lobby's layer still existed when it was called; it must
        // already be freed.
        navigator.push([&]() -> QWidget * {
            layerHeldWhileBuilding = layer.isValid();
            return nullptr; // builds nothing: the lobby shows again
        });
        // Because the builder returned nullptr, nothing is pushed and the lobby is shown again at
        // depth 1.
        QVERIFY(!layerHeldWhileBuilding);
        QCOMPARE(navigator.depth(), 1);
        QVERIFY(lobby->isVisible());

        navigator.push([] { return new QWidget; });
        QCOMPARE(navigator.depth(), 2);
        QVERIFY(!lobby->isVisible());
    }

    void blitPlacesTheLayerAtItsOriginInDevicePixels()
    {
        // A 2x layer drawn at a logical offset: the marked logical pixel lands where it belongs.
        QPixmap source(QSize(40, 40));
        // 40 × 40 device pixels at ratio 2 make a 20 × 20 logical layer.
        source.fill(Qt::black);
        {
            QPainter p(&source);
            p.fillRect(QRect(10, 20, 2, 2), Qt::green); // logical (5, 10) at ratio 2
        }
        source.setDevicePixelRatio(2.0);
        QImage target(60, 60, QImage::Format_RGB32);
        target.fill(Qt::white);
        QPainter p(&target);
        // Traced through: the green logical (5, 10) plus the origin (30, 5) lands at (35, 15) in
        // the 1× target.
        blitRegion(p, source, QRegion(0, 0, 60, 60), QPoint(30, 5));
        p.end();
        QCOMPARE(target.pixelColor(35, 15), QColor(Qt::green));
        // One pixel to the left is still inside the layer, so it is black.
        QCOMPARE(target.pixelColor(34, 15), QColor(Qt::black));
        QCOMPARE(target.pixelColor(29, 15), QColor(Qt::white)); // left of the layer
        QCOMPARE(target.pixelColor(35, 4), QColor(Qt::white));  // above it
    }

    void movingRectRepaintsTheOldAndTheNewRectangleOnly()
    {
        Canvas host;
        host.resize(300, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_VERIFY(host.paints > 0);
        MovingRect mover;
        mover.moveTo(&host, QRect(10, 10, 20, 20));
        QTRY_VERIFY(!host.painted.isEmpty());
        host.painted = {};
        const QRegion dirty = mover.moveTo(&host, QRect(200, 150, 20, 20));
        // The dirty area is the old rectangle and the new one as two separate rectangles.
        QCOMPARE(dirty, QRegion(10, 10, 20, 20) + QRegion(200, 150, 20, 20));
        QTRY_VERIFY(!host.painted.isEmpty());
        QCOMPARE(host.painted, dirty);
        QVERIFY(!host.painted.contains(QPoint(100, 100))); // not the bounding box
        // Moving to the same rectangle again dirties nothing.
        QCOMPARE(mover.moveTo(&host, QRect(200, 150, 20, 20)), QRegion());
    }
};

QTEST_MAIN(TestFramePipeline)
#include "tst_framepipeline.moc"
