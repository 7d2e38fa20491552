// The screen benchmark: opens each screen of the real program at 1920x1080 against the reference
// backend and measures it for a fixed time, beside a minimal Qt Widgets window measured the same
// way in the same run. Each screen runs in its own child process (peak RSS only grows within a
// process), all on the offscreen platform with one 1920x1080 screen from its configuration file,
// with the program's own start-up (sound and animation files load before the root is shown).
//
// Per screen it prints: the time from starting the process to the first frame of the root; the
// CPU time of the whole process as a share of one core over the measured time; the frames painted
// (handled update requests of the window); the median and 95th-percentile paint time of a frame,
// as wall time and as CPU time of the process (Qt's raster engine may use helper threads); and
// the peak RSS.
//
//   bench_screens [--seconds N] [--only NAME[,NAME...]]        (default 10 s per screen)
//
// With TARVO_BENCH_CENSUS=FILE, each child appends to FILE what was painted while it measured:
// per widget (class and object name), its paint events, the pixels of their regions and the wall
// time spent in them.
//
// Adding a screen is one entry in screens() below: its name, whether it needs a signed-in
// retailer (the child signs in through the login screen, so the lobby is open), a coroutine that
// brings the screen up from the shown root (given the seconds to be measured) and returns false
// when it cannot, the fewest frames to measure (the measurement runs on past N seconds until
// it has them, a minute at most), and its own measuring time where it is not N seconds (a whole
// round: 60 counts). Measuring starts kSettleMs after the coroutine returns. For a
// game screen, e.g.:
//
//     {"game5 idle", true, [](MyApp &app, int) -> QCoro::Task<bool> {
//          app.findChild<GameSelection *>()->card(4)->click(); // the game over the lobby
//          co_return co_await waitFor([&] { return app.navigator()->depth() == 3; });
//      }},
#include "app/ui/application.h"
#include "app/ui/myapp.h"
#include "widgets/navigator.h"
#include "app/ui/startup.h"
#include "core/detached.h"
#include "core/registry.h"
#include "lobby/ui/gameselection.h"
#include "lobby/ui/loginscreen.h"
#include "roulette/roulettebetcubit.h"
#include "roulette/ui/game3screen.h"
#include "roulette/ui/game4screen.h"
#include "round/timercubit.h"
#include "services/animation/rivemanagers.h"
#include "account/balancecubit.h"
#include "account/depositblinkingcubit.h"
#include "wheel/ui/wheelscreen.h"
#include "wheel/wheelbetcubit.h"
#include "core/games.h"
#include "testbackend.h"

#include <QAbstractButton>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace tarvo;
using namespace std::chrono_literals;

namespace {

constexpr QSize kScreen(1920, 1080);
constexpr int kSettleMs = 2000;
const QString kUser = QStringLiteral("TA7001");
const QString kPassword = QStringLiteral("bench-password");

// --- what a child measures ---------------------------------------------------------------

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct PaintCount {
    qint64 events = 0;
    qint64 pixels = 0;
    double ms = 0; // wall time in the widget's own paint events
};

struct FrameStats {
    bool measuring = false;
    bool census = qEnvironmentVariableIsSet("TARVO_BENCH_CENSUS");
    std::map<QString, PaintCount> painted; // the census, by widget
    bool firstFrame = false;
    int wins = -1; // a whole round: wins taken while measuring
    std::vector<double> wallMs, cpuMs;
};

FrameStats &stats()
{
    static FrameStats s;
    return s;
}

bool isWindowObject(QObject *o)
{
    if (auto *w = qobject_cast<QWidget *>(o))
        return w->isWindow();
    return o->isWindowType();
}

// Times every update request of a window: one frame, from the dirty regions to the flush.
template <class Base>
class Measured : public Base {
public:
    using Base::Base;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && stats().measuring && stats().census) {
            QElapsedTimer t;
            t.start();
            const bool done = Base::notify(receiver, event);
            countPaint(receiver, static_cast<QPaintEvent *>(event)->region(), double(t.nsecsElapsed()) / 1e6);
            return done;
        }
        if (event->type() != QEvent::UpdateRequest || depth_ > 0 || !isWindowObject(receiver))
            return Base::notify(receiver, event);
        ++depth_;
        QElapsedTimer wall;
        wall.start();
        const double cpu = processCpuMs();
        const bool done = Base::notify(receiver, event);
        const double cpuSpent = processCpuMs() - cpu;
        const double wallSpent = double(wall.nsecsElapsed()) / 1e6;
        --depth_;
        FrameStats &s = stats();
        if (!s.firstFrame) {
            s.firstFrame = true;
            std::printf("first-frame\n");
            std::fflush(stdout);
        }
        if (s.measuring) {
            s.wallMs.push_back(wallSpent);
            s.cpuMs.push_back(cpuSpent);
        }
        return done;
    }

private:
    static void countPaint(QObject *receiver, const QRegion &region, double ms)
    {
        QString name = QString::fromLatin1(receiver->metaObject()->className());
        if (const QObject *parent = receiver->parent())
            name += QLatin1String(" < ") + QLatin1String(parent->metaObject()->className());
        for (QObject *o = receiver; o; o = o->parent())
            if (!o->objectName().isEmpty()) {
                name += QLatin1Char(' ') + o->objectName();
                break;
            }
        PaintCount &c = stats().painted[name];
        ++c.events;
        c.ms += ms;
        for (const QRect &r : region)
            c.pixels += qint64(r.width()) * r.height();
    }

    int depth_ = 0;
};

void writeCensus(double seconds)
{
    const FrameStats &s = stats();
    if (!s.census)
        return;
    QFile file(qEnvironmentVariable("TARVO_BENCH_CENSUS"));
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    std::vector<std::pair<QString, PaintCount>> rows(s.painted.begin(), s.painted.end());
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.second.ms > b.second.ms; });
    QTextStream out(&file);
    out << QCoreApplication::arguments().value(2) << ": " << s.wallMs.size() << " frames in " << seconds << " s\n";
    for (const auto &[name, c] : rows)
        out << QStringLiteral("  %1 paints  %2 Mpx  %3 ms  %4\n")
                   .arg(c.events, 6)
                   .arg(double(c.pixels) / 1e6, 8, 'f', 2)
                   .arg(c.ms, 8, 'f', 1)
                   .arg(name);
}

double usageCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

QCoro::Task<bool> waitFor(std::function<bool()> done, std::chrono::milliseconds timeout = 15s)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeout.count())
            co_return false;
        co_await QCoro::sleepFor(20ms);
    }
    co_return true;
}

// Measures for `seconds` (longer, up to a minute more, until `minFrames` frames are in) and prints
// the result line; ends the event loop.
QCoro::Task<> measure(int seconds, int minFrames = 0)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(kSettleMs));
    FrameStats &s = stats();
    const double cpu0 = usageCpuMs();
    QElapsedTimer wall;
    wall.start();
    s.measuring = true;
    co_await QCoro::sleepFor(std::chrono::seconds(seconds));
    while (s.wallMs.size() < size_t(minFrames) && wall.elapsed() < (seconds + 60) * 1000)
        co_await QCoro::sleepFor(100ms);
    s.measuring = false;
    const double cpu = usageCpuMs() - cpu0;
    writeCensus(double(wall.elapsed()) / 1000);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const QJsonObject result{
        {"cpuShare", cpu / double(wall.elapsed())},
        {"frames", qint64(s.wallMs.size())},
        {"wallMedian", percentile(s.wallMs, 0.5)},
        {"wallP95", percentile(s.wallMs, 0.95)},
        {"cpuMedian", percentile(s.cpuMs, 0.5)},
        {"cpuP95", percentile(s.cpuMs, 0.95)},
        {"peakRssKiB", qint64(u.ru_maxrss)},
        {"wins", s.wins},
    };
    std::printf("result %s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

// --- the screens -------------------------------------------------------------------------

struct Screen {
    const char *name;
    bool signIn;
    std::function<QCoro::Task<bool>(MyApp &, int seconds)> open;
    int minFrames = 0;
    int seconds = 0; // measured for this long instead of the run's seconds, when set
};

// Opens game G over the lobby; its screen, or null when it did not open.
template <class G, class ScreenType>
QCoro::Task<ScreenType *> openGame(MyApp &app)
{
    app.findChild<GameSelection *>()->card(G::index - 1)->click();
    // Each task built in its own statement (GCC 12 and temporaries in a co_await).
    QCoro::Task<bool> opened = waitFor([&app] { return app.navigator()->depth() == 3; });
    if (!co_await std::move(opened))
        co_return nullptr;
    co_return dynamic_cast<ScreenType *>(app.navigator()->top());
}

// A roulette game over the lobby; `motion` then keeps something moving for the measurement.
template <class G, class ScreenType>
Screen rouletteScreen(const char *name, std::function<void(ScreenType &)> motion)
{
    return {name, true, [motion](MyApp &app, int) -> QCoro::Task<bool> {
                QCoro::Task<ScreenType *> opening = openGame<G, ScreenType>(app);
                ScreenType *screen = co_await std::move(opening);
                if (!screen)
                    co_return false;
                if (motion)
                    motion(*screen);
                co_return true;
            }};
}

// Spins the wheel to a number again and again (a spin takes 5.5 s).
template <class G, class ScreenType>
void keepSpinning(ScreenType &screen)
{
    auto spin = [] { RiveManager<G>::instance().playTimeline(QStringLiteral("Timeline 17")); };
    auto *timer = new QTimer(&screen);
    QObject::connect(timer, &QTimer::timeout, &screen, spin);
    timer->start(5000);
    spin();
}

// The draw as the retailer sees it with the wheel switch on: the wheel spins over the whole screen.
template <class G, class ScreenType>
void keepSpinningEnlarged(ScreenType &screen)
{
    screen.engine().wheelOverlay().showOverlay();
    keepSpinning<G, ScreenType>(screen);
}

// Opens and closes the table overlay over and over (each way animates for 500 ms).
template <class ScreenType>
void keepTogglingOverlay(ScreenType &screen)
{
    auto *timer = new QTimer(&screen);
    QObject::connect(timer, &QTimer::timeout, &screen, [&screen] {
        auto &overlay = screen.engine().tableOverlay();
        if (overlay.state())
            overlay.hideOverlay();
        else
            overlay.showOverlay();
    });
    timer->start(700);
}

// Holds a straight number, as a finger on it would: the bet model adds a chip every repeat
// interval (10 a second). Every 3 s the stakes go back and the hold starts again, so the
// number's limit and the balance never stop it; the round's countdown plays no part.
template <class G, class ScreenType>
void keepHoldingStraight(ScreenType &screen)
{
    auto &bets = lookup<RouletteBetCubit<G>>();
    auto hold = [&bets] {
        bets.stopIncrementing();
        bets.resetState();
        bets.pressNumberDown(17);
        bets.onNumberLongPressStart({17});
    };
    auto *timer = new QTimer(&screen);
    QObject::connect(timer, &QTimer::timeout, &screen, hold);
    timer->start(3000);
    hold();
}

// The wheel spins to one number after another, its result band sliding (a spin takes 5 s).
template <class G>
void keepSpinningWheel(QWidget &screen)
{
    auto spin = [next = 0]() mutable {
        auto &player = RiveManager<G>::instance();
        player.playTimeline(QString::number(next));
        player.playSliderTimeline(QStringLiteral("slider"));
        next = (next + 7) % 10;
    };
    auto *timer = new QTimer(&screen);
    QObject::connect(timer, &QTimer::timeout, &screen, spin);
    timer->start(5200);
    spin();
}

// A wheel game over the lobby. Idle: nothing moves between two countdown ticks, so measuring waits
// for a count that leaves the whole measurement after the results reload at 53 and before the
// red, blinking count from 10 (the spin at 0 lies outside it), with the pad's blink stopped.
template <class G, class ScreenType>
Screen wheelScreen(const char *name, bool spinning)
{
    return {name, true,
            [spinning](MyApp &app, int seconds) -> QCoro::Task<bool> {
                QCoro::Task<ScreenType *> opening = openGame<G, ScreenType>(app);
                ScreenType *screen = co_await std::move(opening);
                if (!screen)
                    co_return false;
                QCoro::Task<bool> shown = waitFor([screen] { return screen->wheelWidget()->isShowingArtboard(); });
                if (!co_await std::move(shown))
                    co_return false;
                if (spinning) {
                    keepSpinningWheel<G>(*screen);
                    co_return true;
                }
                const int from = std::min(50, 11 + (kSettleMs + 999) / 1000 + seconds);
                QCoro::Task<bool> quiet = waitFor(
                    [from] {
                        const auto *t = std::get_if<TimerStateLoaded<G>>(&lookup<TimerCubit<G>>().state());
                        return t && t->countdown <= 50 && t->countdown >= from;
                    },
                    70s);
                if (!co_await std::move(quiet))
                    co_return false;
                // A winning number seen at 0 blinks on the pad from 54 until a tap or 10; as after a tap.
                screen->stopAllBlinking();
                co_return true;
            },
            spinning ? 300 : 0};
}

// A tap as a finger makes it: press and release at the centre.
void tapWidget(QWidget *widget)
{
    if (!widget)
        return;
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

constexpr int kRoundCounts = 60;

// A whole round as the retailer plays it, measured over its 60 counts: stakes on every number
// (so that one of them wins) while betting is open, confirmed at 11, the draw at 0, the win at
// 53 of the next count, then Take. `stakeAll` places the stakes; `take` is the Take button.
template <class G, class ScreenType>
Screen wholeRound(const char *name, std::function<void()> stakeAll, std::function<QWidget *(ScreenType &)> take)
{
    return {name, true,
            [stakeAll, take](MyApp &app, int) -> QCoro::Task<bool> {
                QCoro::Task<ScreenType *> opening = openGame<G, ScreenType>(app);
                ScreenType *screen = co_await std::move(opening);
                if (!screen)
                    co_return false;
                // Betting open, early in a count: measuring starts a little later and ends at the
                // same count of the next round, after its win and Take.
                QCoro::Task<bool> open = waitFor(
                    [] {
                        const auto *t = std::get_if<TimerStateLoaded<G>>(&lookup<TimerCubit<G>>().state());
                        const RoundFlags &flags = roundFlags<G>();
                        return t && t->countdown <= 50 && t->countdown >= 40 && !flags.betsLocked && !flags.takePending;
                    },
                    90s);
                if (!co_await std::move(open))
                    co_return false;
                const double before = lookup<BalanceCubit>().shownBalance();
                stakeAll();
                if (lookup<BalanceCubit>().shownBalance() >= before)
                    co_return false; // no stake was taken: no win to measure
                stats().wins = 0;
                auto *taker = new QTimer(screen);
                // A win counts once its Take has cleared it (the claim answers later).
                QObject::connect(taker, &QTimer::timeout, screen, [screen, take, waiting = false]() mutable {
                    if (roundFlags<G>().takePending) {
                        if (!waiting)
                            tapWidget(take(*screen));
                        waiting = true;
                    } else if (waiting) {
                        waiting = false;
                        if (stats().measuring)
                            ++stats().wins;
                    }
                });
                taker->start(250);
                co_return true;
            },
            0, kRoundCounts};
}

template <class G>
void stakeEveryWheelNumber()
{
    auto &bets = lookup<WheelBetCubit<G>>();
    for (int n = 0; n <= 9; ++n)
        bets.placeBet(QString::number(n));
}

// 0 to 36, and 37 (00) in Game4.
template <class G, int Last>
void stakeEveryRouletteNumber()
{
    auto &bets = lookup<RouletteBetCubit<G>>();
    for (int n = 0; n <= Last; ++n)
        bets.placeBet(n, 10);
}

std::vector<Screen> screens()
{
    return {
        {"login", false, [](MyApp &, int) -> QCoro::Task<bool> { co_return true; }},
        // The busiest lobby: a pending transfer's notice blinks over the travelling logo.
        {"lobby", true,
         [](MyApp &, int) -> QCoro::Task<bool> {
             lookup<DepositBlinkingCubit>().updateDeposit(QStringLiteral("1"), 1500.5);
             co_return true;
         }},
        // Nothing moves between the countdown's ticks.
        rouletteScreen<Game3, Game3Screen>("game3 idle", nullptr),
        rouletteScreen<Game3, Game3Screen>("game3 spin", keepSpinning<Game3, Game3Screen>),
        rouletteScreen<Game3, Game3Screen>("game3 spin enlarged", keepSpinningEnlarged<Game3, Game3Screen>),
        rouletteScreen<Game3, Game3Screen>("game3 table overlay", keepTogglingOverlay<Game3Screen>),
        rouletteScreen<Game3, Game3Screen>("game3 straight held", keepHoldingStraight<Game3, Game3Screen>),
        rouletteScreen<Game4, game4Screen>("game4 idle", nullptr),
        rouletteScreen<Game4, game4Screen>("game4 spin", keepSpinning<Game4, game4Screen>),
        rouletteScreen<Game4, game4Screen>("game4 spin enlarged", keepSpinningEnlarged<Game4, game4Screen>),
        rouletteScreen<Game4, game4Screen>("game4 table overlay", keepTogglingOverlay<game4Screen>),
        rouletteScreen<Game4, game4Screen>("game4 straight held", keepHoldingStraight<Game4, game4Screen>),
        // The whole window's frames while the wheel spins: at least 300 of them.
        wheelScreen<Game1, Game1Screen>("game1 idle", false),
        wheelScreen<Game1, Game1Screen>("game1 spin", true),
        wheelScreen<Game2, Game2Screen>("game2 idle", false),
        wheelScreen<Game2, Game2Screen>("game2 spin", true),
        wholeRound<Game1, Game1Screen>("game1 whole round", stakeEveryWheelNumber<Game1>,
                                       [](Game1Screen &s) -> QWidget * { return s.takeAndTotal()->takeButton(); }),
        wholeRound<Game2, Game2Screen>("game2 whole round", stakeEveryWheelNumber<Game2>,
                                       [](Game2Screen &s) -> QWidget * { return s.takeAndTotal()->takeButton(); }),
        wholeRound<Game3, Game3Screen>("game3 whole round", stakeEveryRouletteNumber<Game3, 36>,
                                       [](Game3Screen &s) -> QWidget * { return s.takeButton(); }),
        wholeRound<Game4, game4Screen>("game4 whole round", stakeEveryRouletteNumber<Game4, 37>,
                                       [](game4Screen &s) -> QWidget * { return s.takeButton(); }),
    };
}

QCoro::Task<bool> signIn(MyApp &app)
{
    LoginScreen *login = app.findChild<LoginScreen *>();
    if (!login)
        co_return false;
    login->userField()->setText(kUser.mid(2));
    login->passwordField()->setText(kPassword);
    login->signInButton()->click();
    co_return co_await waitFor([&app] { return app.navigator()->depth() == 2; });
}

QCoro::Task<> driveScreen(const Screen &screen, const std::unique_ptr<MyApp> &root, int seconds)
{
    if (!co_await waitFor([&root] { return root && stats().firstFrame; })) {
        std::printf("error the root was not shown\n");
        QCoreApplication::exit(1);
        co_return;
    }
    if (screen.signIn && !co_await signIn(*root)) {
        std::printf("error sign-in failed\n");
        QCoreApplication::exit(1);
        co_return;
    }
    if (!co_await screen.open(*root, seconds)) {
        std::printf("error the screen did not open\n");
        QCoreApplication::exit(1);
        co_return;
    }
    co_await measure(screen.seconds > 0 ? screen.seconds : seconds, screen.minFrames);
}

int runScreenChild(int argc, char **argv, const QString &name, int seconds)
{
    Measured<Application> app(argc, argv);
    const std::vector<Screen> all = screens();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Screen &s) { return name == QLatin1String(s.name); });
    if (it == all.end())
        return 2;
    // The program's own start-up, with the child's arguments after "--".
    QStringList arguments = QCoreApplication::arguments();
    arguments = QStringList{arguments.first()} + arguments.mid(arguments.indexOf(QStringLiteral("--")) + 1);
    if (const int code = prepareStartUp(arguments); code >= 0)
        return code;
    std::unique_ptr<MyApp> root;
    runDetached(startUp(root));
    runDetached(driveScreen(*it, root, seconds));
    const int code = app.exec();
    root.reset();
    return code;
}

int runMinimalChild(int argc, char **argv, int seconds)
{
    Measured<QApplication> app(argc, argv);
    QWidget window;
    auto *label = new QLabel(QStringLiteral("Minimal window"), &window);
    label->move(40, 40);
    window.showFullScreen();
    QTimer::singleShot(0, [seconds] { runDetached(measure(seconds)); });
    return app.exec();
}

// --- the parent --------------------------------------------------------------------------

struct Result {
    QString name;
    double firstFrameMs = 0;
    QJsonObject values;
    QString error;
};

Result runChild(const QString &name, const QStringList &childArgs, const QString &platform, int seconds,
                const QString &errorFile)
{
    Result r{name, 0, {}, {}};
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("null"));
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(errorFile); // shown only when the child fails
    QElapsedTimer t;
    t.start();
    child.start(QCoreApplication::applicationFilePath(), childArgs);
    const int limit = (seconds + 180) * 1000; // a wheel's idle entry may wait a round for its count
    QByteArray pending;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        if (t.elapsed() > limit) {
            child.kill();
            r.error = QStringLiteral("timed out");
            break;
        }
        if (!child.canReadLine() && !child.waitForReadyRead(100) && child.state() == QProcess::NotRunning &&
            !child.bytesAvailable())
            break;
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line == "first-frame")
                r.firstFrameMs = double(t.nsecsElapsed()) / 1e6;
            else if (line.startsWith("result "))
                r.values = QJsonDocument::fromJson(line.mid(7)).object();
            else if (line.startsWith("error "))
                r.error = QString::fromUtf8(line.mid(6));
        }
    }
    child.waitForFinished(5000);
    if (r.values.isEmpty() && r.error.isEmpty())
        r.error = QStringLiteral("no result (exit code %1)").arg(child.exitCode());
    if (!r.error.isEmpty())
        if (QFile log(errorFile); log.open(QIODevice::ReadOnly))
            QTextStream(stderr) << name << ":\n" << log.readAll() << '\n';
    return r;
}

int runParent(int seconds, const QStringList &only)
{
    QTemporaryDir dir;
    // One 1920x1080 screen for every child.
    const QString configPath = dir.filePath(QStringLiteral("offscreen.json"));
    {
        QFile config(configPath);
        if (!config.open(QIODevice::WriteOnly))
            return 1;
        config.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{QJsonObject{{"name", "bench"},
                                                                               {"x", 0},
                                                                               {"y", 0},
                                                                               {"width", kScreen.width()},
                                                                               {"height", kScreen.height()},
                                                                               {"logicalDpi", 96},
                                                                               {"logicalBaseDpi", 96},
                                                                               {"dpr", 1}}}}})
                         .toJson());
    }
    const QString platform = QStringLiteral("offscreen:configfile=") + configPath;

    test::TestBackend backend(test::TestBackend::Options{.tickMs = 1000, .accessTtl = 0, .refreshTtl = 0, .testHooks = false});
    if (!backend.start() || !backend.createRetailer(kUser, kPassword, 25000)) {
        QTextStream(stderr) << "the reference backend did not start: " << backend.error() << '\n';
        return 1;
    }
    // The children's own folders: no preferences, pending wins or error log of the user's.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("APPDATA", dir.filePath(QStringLiteral("appdata")).toLocal8Bit());

    std::vector<Result> results;
    const QString secs = QString::number(seconds);
    const QString errorFile = dir.filePath(QStringLiteral("child.stderr"));
    results.push_back(
        runChild(QStringLiteral("minimal Qt window"), {"--child-minimal", secs}, platform, seconds, errorFile));
    for (const Screen &screen : screens()) {
        const QString name = QString::fromLatin1(screen.name);
        if (!only.isEmpty() && !only.contains(name))
            continue;
        results.push_back(runChild(name, {"--child", name, secs, "--", "--backend", backend.origin(), "--ca-file", backend.caFile()},
                                   platform, qMax(seconds, screen.seconds) + (screen.seconds > 0 ? 90 : 0), errorFile));
    }

    QTextStream out(stdout);
    const Result &minimal = results.front();
    const double minimalRss = minimal.values.value("peakRssKiB").toDouble();
    out << QStringLiteral("Screens at %1x%2, offscreen platform, %3 s each; CPU: share of one core; paint: median / p95 ms per frame\n\n")
               .arg(kScreen.width())
               .arg(kScreen.height())
               .arg(seconds);
    out << "| screen | start to first frame | CPU | frames | paint wall | paint CPU | peak RSS |\n";
    out << "|---|---|---|---|---|---|---|\n";
    for (const Result &r : results) {
        if (!r.error.isEmpty()) {
            out << "| " << r.name << " | failed: " << r.error << " | | | | | |\n";
            continue;
        }
        const QJsonObject &v = r.values;
        const double rss = v.value("peakRssKiB").toDouble();
        const int wins = v.value("wins").toInt(-1);
        out << QStringLiteral("| %1 | %2 ms (%3x) | %4 % | %5 | %6 / %7 ms | %8 / %9 ms | %10 MiB (%11x) |\n")
                   .arg(wins < 0 ? r.name : r.name + (wins > 0 ? QStringLiteral(" (won, taken)") : QStringLiteral(" (no win taken)")))
                   .arg(r.firstFrameMs, 0, 'f', 0)
                   .arg(minimal.firstFrameMs > 0 ? r.firstFrameMs / minimal.firstFrameMs : 0, 0, 'f', 1)
                   .arg(100 * v.value("cpuShare").toDouble(), 0, 'f', 1)
                   .arg(v.value("frames").toInt())
                   .arg(v.value("wallMedian").toDouble(), 0, 'f', 2)
                   .arg(v.value("wallP95").toDouble(), 0, 'f', 2)
                   .arg(v.value("cpuMedian").toDouble(), 0, 'f', 2)
                   .arg(v.value("cpuP95").toDouble(), 0, 'f', 2)
                   .arg(rss / 1024, 0, 'f', 0)
                   .arg(minimalRss > 0 ? rss / minimalRss : 0, 0, 'f', 1);
    }
    return std::any_of(results.begin(), results.end(), [](const Result &r) { return !r.error.isEmpty(); }) ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (args.size() >= 4 && args[1] == QLatin1String("--child"))
        return runScreenChild(argc, argv, args[2], args[3].toInt());
    if (args.size() >= 3 && args[1] == QLatin1String("--child-minimal"))
        return runMinimalChild(argc, argv, args[2].toInt());

    QCoreApplication app(argc, argv);
    int seconds = 10;
    QStringList only;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i].split(QLatin1Char(','));
        else {
            QTextStream(stderr) << "usage: bench_screens [--seconds N] [--only NAME[,NAME...]]\n";
            return 2;
        }
    }
    return runParent(seconds, only);
}
