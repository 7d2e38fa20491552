#include "app/ui/gamescreens.h"
#include "app/ui/myapp.h"
#include "apphost.h"
#include "awaittask.h"
#include "core/registry.h"
#include "framecheck.h"
#include "roulette/ui/game3screen.h"
#include "round/timercubit.h"
#include "services/animation/rivemanagers.h"
#include "services/animation/ui/animationview.h"
#include "services/animation/ui/artboardclock.h"
#include "services/audio/audiohelper.h"
#include "services/gameblockdbhelper.h"
#include "wheel/ui/wheelpanels.h"
#include "wheel/ui/wheelscreen.h"
#include "wheel/ui/wheelwidget.h"
#include "widgets/frameclock.h"
#include "widgets/navigator.h"

#include <QAbstractAnimation>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>

using namespace tarvo;

// A spinning wheel and the growing roulette table at fixed phases, at 1920 x 1080: the frames
// equal a full repaint and the screens look as before (see framecheck.h).
namespace {
// Mid-move the table is its picture at the nearer end size, scaled; the live table laid out its
// fixed-height parts anew at every size, so edges land a few pixels apart and a block's mean
// moves by up to 22 levels (the two pictures look alike; the move lasts half a second).
constexpr int kMovingTableLookTolerance = 24;

// Counts events of one type.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

} // namespace

class TestGameFrames : public QObject {
    Q_OBJECT
    test::TempUserFolders folders_;
    QTemporaryDir blockDir_;
    QString origin_;
    std::unique_ptr<test::FrameCheck> check_;

    // The artboard's clock stands at each step (ms after its start) of a spin started just before.
    static std::function<void(qint64)> spinAt(anim::Artboard *artboard)
    {
        return [clock = anim::ArtboardClock::of(artboard)](qint64 ms) { clock->freezeAt(ms); };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(blockDir_.isValid());
        GameBlockDBHelper::setDirectoryForTesting(blockDir_.path());
        QTcpServer probe; // nothing answers here: the screens show their own state only
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        origin_ = QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        test::awaitTask(AudioHelper::instance().initialize());
        test::awaitTask(Gam11riveManager::instance().initialize());
        test::awaitTask(Single0riveManager::instance().initialize());
        check_ = std::make_unique<test::FrameCheck>();
    }
    void cleanupTestCase()
    {
        check_.reset();
        GameBlockDBHelper::setDirectoryForTesting(QString());
    }
    void cleanup() { QTRY_COMPARE(AudioHelper::instance().engine().pendingOperations(), 0); }

    // Fast (turned at half resolution while the rim streaks, 60 fps) and slowing down (the smooth
    // filter) with the band sliding.
    void wheelSpin()
    {
        const QSize size = test::FrameCheck::kSize;
        auto app = test::showApp(origin_, QString(), size.width(), size.height());
        QVERIFY(app);
        auto &engine = app->roundEngines().wheel<Game1>();
        auto *screen = new Game1Screen(engine, wheelScreenContainers<Game1>(app->registry()));
        app->navigator()->push(screen);
        QTRY_VERIFY(screen->wheelWidget()->isShowingArtboard());
        auto &player = Gam11riveManager::instance();
        // The results are still loading: their arc turns on wall time; it stands still here.
        for (auto *arc : screen->findChildren<LoadingArc *>())
            for (auto *turn : arc->findChildren<FrameClock *>())
                turn->freezeAt(0);
        QTRY_VERIFY(!player.artboard()->isMoving()); // the idle lamps lit
        const auto moveTo = spinAt(player.artboard());
        player.playTimeline(QStringLiteral("7"));
        player.playSliderTimeline(QStringLiteral("slider"));
        auto *view = screen->wheelWidget()->view();
        QVERIFY(check_->check(app.get(), moveTo, {900, 950, 1000}, QStringLiteral("game1_spin_1000")));
        QCOMPARE(view->discFilter(), anim::ArtboardRenderer::Filter::Coarse);
        QVERIFY(check_->check(app.get(), moveTo, {4600, 4650, 4700}, QStringLiteral("game1_spin_4700")));
        QCOMPARE(view->discFilter(), anim::ArtboardRenderer::Filter::Smooth);
    }

    // The table half grown, then the enlarged roulette wheel mid-spin.
    void tableOverlayAndEnlargedSpin()
    {
        const QSize size = test::FrameCheck::kSize;
        auto app = test::showApp(origin_, QString(), size.width(), size.height());
        QVERIFY(app);
        lookup<TimerCubit<Game3>>().onCountdown(QJsonObject{{"countdown", 38}});
        auto *screen = new Game3Screen(app->roundEngines().roulette<Game3>(), rouletteScreenContainers<Game3>(app->registry()));
        app->navigator()->push(screen);
        QVERIFY(QTest::qWaitForWindowExposed(screen));
        QTRY_VERIFY(!screen->isAnimating());

        screen->engine().tableOverlay().showOverlay();
        QVERIFY(screen->isAnimating());
        const auto growTo = [screen](qint64 ms) {
            for (auto *animation : screen->findChildren<QAbstractAnimation *>()) {
                if (animation->state() == QAbstractAnimation::Stopped)
                    continue;
                animation->pause();
                animation->setCurrentTime(int(ms));
            }
        };
        QVERIFY(check_->check(app.get(), growTo, {150, 200, 250}, QStringLiteral("game3_tableoverlay_250"),
                              kMovingTableLookTolerance));
        for (auto *animation : screen->findChildren<QAbstractAnimation *>())
            if (animation->state() == QAbstractAnimation::Paused)
                animation->resume();
        QTRY_VERIFY(!screen->isAnimating());
        screen->engine().tableOverlay().hideOverlay();
        QTRY_VERIFY(!screen->isAnimating());

        // A whole move lays the table out only for its two pictures and repaints none of its spots.
        EventCounter resizes(QEvent::Resize), paints(QEvent::Paint);
        screen->table()->installEventFilter(&resizes);
        for (QWidget *part : screen->table()->findChildren<QWidget *>())
            part->installEventFilter(&paints);
        screen->engine().tableOverlay().showOverlay();
        QTRY_VERIFY(!screen->isAnimating());
        QVERIFY(screen->table()->isVisible());
        QCOMPARE(resizes.count, 1); // grown at once to its end size, under the moving picture
        const int painted = paints.count;
        screen->engine().tableOverlay().hideOverlay();
        QTRY_VERIFY(!screen->isAnimating());
        QCOMPARE(resizes.count, 2);
        // Its two pictures and the table shown again, not a paint a frame (about 30 in a move).
        QVERIFY2(paints.count - painted <= 4 * int(screen->table()->findChildren<QWidget *>().size()),
                 qPrintable(QString::number(paints.count - painted)));

        screen->engine().wheelOverlay().showOverlay();
        QTRY_VERIFY(!screen->isAnimating());
        QVERIFY(screen->isWheelEnlarged());
        auto &player = Single0riveManager::instance();
        QTRY_VERIFY(!player.artboard()->isMoving());
        const auto moveTo = spinAt(player.artboard());
        player.playTimeline(QStringLiteral("Timeline 17"));
        QVERIFY(check_->check(app.get(), moveTo, {900, 950, 1000}, QStringLiteral("game3_spin_enlarged_1000")));
        QVERIFY(check_->check(app.get(), moveTo, {4600, 4650, 4700}, QStringLiteral("game3_spin_enlarged_4700")));
        screen->engine().wheelOverlay().hideOverlay();
    }
};

QTEST_MAIN(TestGameFrames)
#include "tst_gameframes.moc"
