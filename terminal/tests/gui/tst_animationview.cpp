/*
 * Drives AnimationView over an Artboard built from a small in-memory animation file, with a
 * TimelineController playing one named timeline on it. The tests check when the view ticks, how
 * often it paints, that a turning disc repaints only its masked layer, and that every view of one
 * artboard reads a single ArtboardClock. freezeAt() pins that clock so frames can be stepped
 * deterministically, and sync() advances it while no view is shown.
 */
#include "services/animation/animationfilebuilder.h"
#include "services/animation/timelinecontroller.h"
#include "services/animation/ui/animationview.h"
#include "services/animation/ui/artboardclock.h"
#include "widgets/frameclock.h"

#include <QElapsedTimer>

#include <QTest>

using namespace tarvo;
using namespace tarvo::anim;

namespace {

// A two-pocket wheel with a short turn, so that frames start and stop within the test.
ArtboardDesc smallArtboard()
{
    // Three timelines animate the same wheel.rotation track: "turn" goes 180 degrees in 0.2 s,
    // "whirl" 720 degrees in 0.2 s, and "creep" 10 degrees in 1 s. The wheel has two pockets, A in
    // red and B in blue, with radius 80 centred in a 200 by 200 board.
    QJsonObject board{
        {"name", "Small"},
        {"width", 200},
        {"height", 200},
        {"background", "#000000"},
        {"wheel", build::wheelObject({"A", "B"}, {"#ff0000", "#0000ff"}, 100, 100, 80, false)},
        {"timelines", QJsonArray{build::timeline("turn", 0.2, false,
                                                 {build::track("wheel.rotation", {build::key(0, 0), build::key(0.2, 180)})}),
                                 build::timeline("whirl", 0.2, false,
                                                 {build::track("wheel.rotation", {build::key(0, 0), build::key(0.2, 720)})}),
                                 build::timeline("creep", 1.0, false,
                                                 {build::track("wheel.rotation", {build::key(0, 0), build::key(1.0, 10)})})}}};
    QJsonObject doc{{"format", "tarvo-animation"}, {"version", 1}, {"mainArtboard", "Small"}, {"artboards", QJsonArray{board}}};
    // The document declares a single artboard, so artboards[0] is it.
    return AnimationFile::parse(QJsonDocument(doc).toJson()).artboards[0];
}

// Counts the paints of a view and of its disc layer (a turning disc repaints only that).
class PaintCounter : public QObject {
public:
    int paints = 0;
    void watch(AnimationView &view)
    {
        view.installEventFilter(this);
        // discLayer() may be null, so the disc is watched only when a layer exists.
        if (QWidget *disc = view.discLayer())
            disc->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every paint go through; the filter only counts.
        return false;
    }
};

} // namespace

class AnimationViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawsFramesOnlyWhileSomethingMoves()
    {
        Artboard artboard(smallArtboard());
        TimelineController turn(QStringLiteral("turn"));
        AnimationView view(&artboard);
        PaintCounter counter;
        counter.watch(view);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.isTicking());

        // Attached but not started: still nothing moves.
        artboard.attach(turn);
        QVERIFY(!view.isTicking());
        turn.setActive(true);
        QVERIFY(view.isTicking());
        QTRY_VERIFY(!view.isTicking());
        // After "turn" rotates the wheel 180 degrees, the second pocket, B, stands under the
        // pointer.
        QCOMPARE(artboard.labelAtPointer(), QStringLiteral("B"));

        // At rest the view paints no more frames.
        QCoreApplication::processEvents();
        const int painted = counter.paints;
        QVERIFY(painted > 1);
        // The paint count stays unchanged over 150 ms, which shows no timer-driven repaint
        // continues at rest.
        QTest::qWait(150);
        QCOMPARE(counter.paints, painted);

        // The drawn wheel, scaled to fit the height and centred, shows B under the pointer.
        const QImage image = view.grab().toImage();
        // The 300 by 200 view fits the 200-high board, so the wheel centre lands at x 150, y 100.
        // A point 60 px above it lies within the 80 px radius, inside blue B.
        const QColor top = image.pixelColor(150, 100 - 60);
        QVERIFY2(top.blue() > 200 && top.red() < 60, qPrintable(top.name()));
    }

    // A turning disc repaints its round layer only; the eye decides the rate and the filter.
    void turningDiscRepaintsOnlyItsLayer_data()
    {
        QTest::addColumn<QString>("timeline");
        QTest::addColumn<int>("fps");
        QTest::addColumn<ArtboardRenderer::Filter>("filter");
        QTest::newRow("streaking") << "whirl" << int(FrameClock::kMotionFps) << ArtboardRenderer::Filter::Coarse;
        QTest::newRow("fast") << "turn" << int(FrameClock::kMotionFps) << ArtboardRenderer::Filter::Fast;
        QTest::newRow("slow") << "creep" << int(FrameClock::kAmbientFps) << ArtboardRenderer::Filter::Smooth;
    }
    void turningDiscRepaintsOnlyItsLayer()
    {
        QFETCH(QString, timeline);
        QFETCH(int, fps);
        QFETCH(ArtboardRenderer::Filter, filter);
        Artboard artboard(smallArtboard());
        TimelineController turn(timeline);
        AnimationView view(&artboard);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        artboard.attach(turn);
        QCoreApplication::processEvents();
        // The filters go on only after the attach and processEvents(), so layout paints are not
        // counted. "outside" watches the view itself, not the layer.
        PaintCounter outside, disc;
        view.installEventFilter(&outside);
        QVERIFY(view.discLayer());
        view.discLayer()->installEventFilter(&disc);
        ArtboardClock *clock = ArtboardClock::of(&artboard);
        turn.setActive(true);
        // Each freezeAt() steps the clock to a set time, and processEvents() delivers that frame,
        // giving at least three disc paints.
        for (qint64 ms : {40, 80, 120}) {
            clock->freezeAt(ms);
            QCoreApplication::processEvents();
        }
        QCOMPARE(outside.paints, 0);
        QVERIFY(disc.paints >= 3);
        // The expected rate comes from the row: kMotionFps for the two 0.2 s timelines and
        // kAmbientFps for the slow creep.
        QCOMPARE(clock->frameRate(), fps);
        QCOMPARE(view.discFilter(), filter);
        // The layer is round: the view's corners are not its own.
        const QRect layer = view.discLayer()->geometry();
        // The mask excludes a corner pixel and includes the centre, so the layer is round rather
        // than the view's rectangle.
        QVERIFY(!view.discLayer()->mask().contains(QPoint(1, 1)));
        QVERIFY(view.discLayer()->mask().contains(QPoint(layer.width() / 2, layer.height() / 2)));
    }

    void hiddenViewDoesNotTick()
    {
        Artboard artboard(smallArtboard());
        TimelineController turn(QStringLiteral("turn"), true);
        AnimationView view(&artboard);
        artboard.attach(turn);
        // No setActive(true) call follows here, yet the view ticks once it is shown.
        QVERIFY(!view.isTicking());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.isTicking());
        view.hide();
        // Hiding stops ticking at once, not after a further frame.
        QVERIFY(!view.isTicking());
    }

    void artboardGoingAwayStopsTheView()
    {
        auto artboard = std::make_unique<Artboard>(smallArtboard());
        TimelineController turn(QStringLiteral("turn"), true);
        AnimationView view(artboard.get());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        artboard->attach(turn);
        QVERIFY(view.isTicking());
        // Destroying the artboard detaches the controller immediately. The view stops ticking
        // later, through the event loop, and can still grab an image without an artboard.
        artboard.reset();
        QVERIFY(!turn.isAttached());
        QTRY_VERIFY(!view.isTicking());
        QVERIFY(!view.grab().isNull());
    }

    void viewsOfOnePlayerShareItsClock()
    {
        // Two views used to advance the artboard once each per frame: double speed.
        Artboard artboard(smallArtboard());
        TimelineController turn(QStringLiteral("turn"));
        QWidget window;
        window.resize(400, 200);
        auto *left = new AnimationView(&artboard, &window);
        auto *right = new AnimationView(&artboard, &window);
        left->setGeometry(0, 0, 200, 200);
        right->setGeometry(200, 0, 200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Two lookups for one artboard give the same clock, so both views advance one shared time.
        QCOMPARE(ArtboardClock::of(&artboard), ArtboardClock::of(&artboard));
        artboard.attach(turn);
        QElapsedTimer wall;
        wall.start();
        turn.setActive(true);
        QVERIFY(left->isTicking() && right->isTicking());
        QTRY_VERIFY(!left->isTicking());
        // The 0.2 s turn took at least 0.2 s of wall time, and the artboard time is wall time.
        QVERIFY2(wall.elapsed() >= 195, qPrintable(QString::number(wall.elapsed())));
        // turn.time() is in seconds and elapsed() in milliseconds; 0.02 allows 20 ms of slack. If
        // each view advanced the artboard separately, its time would run ahead of wall time and
        // break this bound.
        QVERIFY(turn.time() <= double(wall.elapsed()) / 1000.0 + 0.02);
        QCOMPARE(artboard.labelAtPointer(), QStringLiteral("B"));
    }

    void coveredSpinCatchesUpWhenShownAgain()
    {
        Artboard artboard(smallArtboard());
        TimelineController turn(QStringLiteral("turn"));
        AnimationView view(&artboard);
        PaintCounter counter;
        counter.watch(view);
        view.resize(200, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        artboard.attach(turn);
        turn.setActive(true);
        view.hide();
        QVERIFY(!view.isTicking());
        const int painted = counter.paints;
        QTest::qWait(300);
        QCOMPARE(counter.paints, painted); // nothing painted while hidden
        // While hidden, the timeline stays under its 0.2 s length even after 300 ms.
        QVERIFY(turn.time() < 0.2);
        ArtboardClock::of(&artboard)->sync(); // readers can bring it up to date without a view
        // sync() brings the time up to the wall time since activation, at least the 0.3 s waited.
        QVERIFY(turn.time() >= 0.3);
        QCOMPARE(artboard.labelAtPointer(), QStringLiteral("B"));

        // Shown again it stands at the end at once instead of playing the turn late.
        TimelineController again(QStringLiteral("turn"));
        artboard.attach(again);
        again.setActive(true);
        // The new controller starts at zero, because no shown view has advanced the clock.
        QVERIFY(again.time() == 0.0);
        QTest::qWait(300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Showing the view brings the clock up to date at once, so the turn is already past its
        // end before any frame plays it.
        QVERIFY(again.time() >= 0.3);
        QTRY_VERIFY(!view.isTicking());
        // Painting resumed once the view was shown again.
        QVERIFY(counter.paints > painted);
    }
};

QTEST_MAIN(AnimationViewTest)
#include "tst_animationview.moc"
