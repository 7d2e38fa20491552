/*
 * Tests the four animation players after each has loaded its file once. It covers the controllers
 * they register, how playTimeline and playSliderTimeline attach and replace timelines on the wheel
 * and band layers, the delayed spin sound, and where a finished spin leaves the drawn wheel. The
 * players are process-wide singletons initialized in initTestCase, so attached timelines and the
 * spin sound callback carry over from one slot to the next. Each test therefore plays something of
 * its own first or clears the spin sound. Drawn checks render poses at 0.8 scale through
 * ArtboardRenderer and compare the label box under the pointer with renders of the wheel turned to
 * a chosen pocket.
 */
#include "services/animation/artboardrenderer.h"
#include "services/animation/randomstring.h"
#include "services/animation/rivemanagers.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <set>

using namespace tarvo;
using namespace tarvo::anim;

namespace {

// The list is Idle, then "Timeline 0" to "Timeline 9", then names with a doubled digit. arg fills
// both %1 markers, so i = 7 gives "Timeline 77". That makes 21 names, in the order the player must
// report them.
QStringList wheelNames()
{
    QStringList names{QStringLiteral("Idle")};
    for (int i = 0; i <= 9; ++i)
        names << QStringLiteral("Timeline %1").arg(i);
    for (int i = 0; i <= 9; ++i)
        names << QStringLiteral("Timeline %1%1").arg(i);
    return names;
}

// The single-zero form puts the number last ("flash 17"), and the doubleZero form puts it first
// ("17 flash"). The doubleZero list also ends with the two 00 names, giving 1 + 37 + 37 + 2 = 77
// names.
QStringList rouletteNames(bool doubleZero)
{
    QStringList names{QStringLiteral("Idle")};
    for (int i = 0; i <= 36; ++i)
        names << QStringLiteral("Timeline %1").arg(i);
    for (int i = 0; i <= 36; ++i)
        names << (doubleZero ? QStringLiteral("%1 flash").arg(i) : QStringLiteral("flash %1").arg(i));
    if (doubleZero)
        names << QStringLiteral("Timeline 00") << QStringLiteral("00 flash");
    return names;
}

// Casino wheels as published, clockwise from zero; 37 stands for 00.
const std::vector<int> kSingleZero{0, 32, 15, 19, 4, 21, 2, 25, 17, 34, 6, 27, 13, 36, 11, 30, 8, 23, 10,
                                   5, 24, 16, 33, 1, 20, 14, 31, 9, 22, 18, 29, 7, 28, 12, 35, 3, 26};
// A number's position in these vectors is the pocket index spinEndsOnNumber expects. Game3 uses
// the 37-entry order and Game4 the 38-entry one.
const std::vector<int> kDoubleZero{0,  28, 9,  26, 30, 11, 7,  20, 32, 17, 5,  22, 34, 15, 3,  24, 36, 13, 1,
                                   37, 27, 10, 25, 29, 12, 8,  19, 31, 18, 6,  21, 33, 16, 4,  23, 35, 14, 2};
// Numbers outside this set, other than 0 and 00, are expected to be drawn black.
const std::set<int> kReds{1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};

// Non-idle timelines of one layer that are attached.
QStringList playing(const ControllerMap &layer)
{
    QStringList out;
    for (const auto &[name, controller] : layer)
        if (name != QLatin1String("Idle") && controller->isAttached())
            out << name;
    return out;
}

// base serves the calls made through RivePlayerBase. play calls playTimeline on the concrete
// manager instance.
struct Player {
    RivePlayerBase *base;
    std::function<void(const QString &)> play;
};

// Any name other than Game1, Game2 or Game3 falls through to Double0Game4RiveManager, so a
// misspelt name silently tests Game4.
Player player(const QString &game)
{
    if (game == QLatin1String("Game1"))
        return {&Gam11riveManager::instance(), [](const QString &t) { Gam11riveManager::instance().playTimeline(t); }};
    if (game == QLatin1String("Game2"))
        return {&Game2riveManager::instance(), [](const QString &t) { Game2riveManager::instance().playTimeline(t); }};
    if (game == QLatin1String("Game3"))
        return {&Single0riveManager::instance(),
                [](const QString &t) { Single0riveManager::instance().playTimeline(t); }};
    return {&Double0Game4RiveManager::instance(),
            [](const QString &t) { Double0Game4RiveManager::instance().playTimeline(t); }};
}

QImage render(const ArtboardDesc &desc, const Pose &pose)
{
    // Renders at 80% of the artboard size onto black. The 0.8 must match the scale used in
    // topLabelArea and in the colour probe of spinEndsOnNumber.
    QImage image((desc.size * 0.8).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    ArtboardRenderer().render(painter, desc, pose, QRectF(image.rect()));
    return image;
}

// The label area of the pocket under the pointer, in image pixels (the image is at scale 0.8).
QRect topLabelArea(const WheelShape &w)
{
    // The box is 0.12 radius either side of the centre line, from 0.95 to 0.81 radius above the
    // centre. For radius 200 at (300,300) that is x 276..324 and y 110..138, scaled to
    // 220.8..259.2 by 88..110.4, then widened to whole pixels.
    const double s = 0.8;
    const double halfWidth = w.radius * 0.12;
    return QRectF(QPointF((w.center.x() - halfWidth) * s, (w.center.y() - w.radius * 0.95) * s),
                  QPointF((w.center.x() + halfWidth) * s, (w.center.y() - w.radius * 0.81) * s))
        .toAlignedRect();
}

double meanDifference(const QImage &a, const QImage &b)
{
    // Sums the absolute red, green and blue differences and ignores alpha. Divided by the pixel
    // count, the result runs from 0 to 765. b must be at least as large as a.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (a.width() * a.height());
}

} // namespace

class AnimationPlayersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Each player is initialized once here, and every slot below shares that state.
        for (const char *game : {"Game1", "Game2", "Game3", "Game4"})
            QCoro::waitFor(player(QLatin1String(game)).base->initialize());
    }

    void registeredNames_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QStringList>("timelines");
        QTest::addColumn<QStringList>("band");
        // The band names differ in case between Game1 and Game2 ("2x" and "2X"), and the
        // comparison is exact, so case matters.
        QTest::newRow("Game1") << "Game1" << wheelNames()
                               << QStringList{"Idle", "slider", "2x", "3x", "4x", "tree", "dollar", "coins"};
        QTest::newRow("Game2") << "Game2" << wheelNames()
                               << QStringList{"Idle", "slider", "2X", "3X", "4x", "TREE", "DOLLAR", "coins"};
        QTest::newRow("Game3") << "Game3" << rouletteNames(false) << QStringList{};
        QTest::newRow("Game4") << "Game4" << rouletteNames(true) << QStringList{};
    }

    void registeredNames()
    {
        QFETCH(QString, game);
        QFETCH(QStringList, timelines);
        QFETCH(QStringList, band);
        const RivePlayerBase &p = *player(game).base;
        QVERIFY(p.isInitialized());
        // names() is compared in order against the expected lists.
        QCOMPARE(p.timelineControllers().names(), timelines);
        QCOMPARE(p.sliderControllers().names(), band);
        for (const ControllerMap *layer : {&p.timelineControllers(), &p.sliderControllers()})
            for (const auto &[name, controller] : *layer) {
                // Every name is a timeline of the file; only the idle ones autoplay and stay attached.
                QVERIFY2(p.artboard()->description().timeline(name), qPrintable(name));
                QCOMPARE(controller->autoplay(), name == QLatin1String("Idle"));
                QCOMPARE(controller->isAttached(), name == QLatin1String("Idle"));
                QCOMPARE(controller->mix(), 1.0);
            }
    }

    void wheelLayersStayApart()
    {
        auto &g1 = Gam11riveManager::instance();
        const auto &wheel = g1.timelineControllers();
        const auto &band = g1.sliderControllers();

        // Wheel games take the bare number, so "5" plays "Timeline 5". The second call replaces it
        // on the wheel layer.
        g1.playTimeline(QStringLiteral("5"));
        g1.playTimeline(QStringLiteral("7"));
        QCOMPARE(playing(wheel), QStringList{"Timeline 7"});
        QVERIFY(wheel.find(QStringLiteral("Timeline 7"))->isActive());

        // The band is a separate layer, so starting a slider timeline leaves the wheel's timeline
        // attached.
        g1.playSliderTimeline(QStringLiteral("slider"));
        QCOMPARE(playing(wheel), QStringList{"Timeline 7"});
        QCOMPARE(playing(band), QStringList{"slider"});

        g1.playTimeline(QStringLiteral("77"));
        QCOMPARE(playing(wheel), QStringList{"Timeline 77"});
        QCOMPARE(playing(band), QStringList{"slider"});

        g1.playSliderTimeline(QStringLiteral("2x"));
        QCOMPARE(playing(band), QStringList{"2x"});

        // Unknown names detach the layer's timeline and leave the idle motion.
        g1.playTimeline(QStringLiteral("42"));
        // "42" and "5x" are not registered names on their layers.
        g1.playSliderTimeline(QStringLiteral("5x"));
        QCOMPARE(playing(wheel), QStringList{});
        QCOMPARE(playing(band), QStringList{});
        QVERIFY(wheel.find(QStringLiteral("Idle"))->isAttached());
        QVERIFY(band.find(QStringLiteral("Idle"))->isAttached());
    }

    void playingAgainRestarts()
    {
        auto &g2 = Game2riveManager::instance();
        g2.playTimeline(QStringLiteral("3"));
        TimelineController *spin = g2.timelineControllers().find(QStringLiteral("Timeline 3"));
        // After two seconds of advance, playing the same name again sets its time back to 0 and it
        // moves again. It does not carry on from 2.0.
        g2.artboard()->advance(2.0);
        QCOMPARE(spin->time(), 2.0);
        g2.playTimeline(QStringLiteral("3"));
        QCOMPARE(spin->time(), 0.0);
        QVERIFY(spin->isMoving());
    }

    void rouletteNamesPerGame_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("plays");
        QTest::newRow("Game3 spin 17") << "Game3" << "Timeline 17" << "Timeline 17";
        QTest::newRow("Game3 flash 17") << "Game3" << "flash 17" << "flash 17";
        QTest::newRow("Game3 has no 00") << "Game3" << "Timeline 00" << "";
        QTest::newRow("Game3 has no 00 flash") << "Game3" << "00 flash" << "";
        QTest::newRow("Game4 spin 00") << "Game4" << "Timeline 00" << "Timeline 00";
        QTest::newRow("Game4 00 flash") << "Game4" << "00 flash" << "00 flash";
        // Game4 takes only the number-first flash form, so Game3's "flash 17" plays nothing on
        // Game4.
        QTest::newRow("Game4 flash 17") << "Game4" << "17 flash" << "17 flash";
        QTest::newRow("Game4 unknown") << "Game4" << "flash 17" << "";
    }

    void rouletteNamesPerGame()
    {
        QFETCH(QString, game);
        QFETCH(QString, name);
        QFETCH(QString, plays);
        Player p = player(game);
        // Clears the callback so the spins played here leave no sound due for later slots.
        p.base->setSpinSound({});
        // A timeline is attached first, so a name that plays nothing must also detach it for the
        // list to come out empty.
        p.play(QStringLiteral("Timeline 5")); // something to replace
        p.play(name);
        QCOMPARE(playing(p.base->timelineControllers()), plays.isEmpty() ? QStringList{} : QStringList{plays});
    }

    void secondInitializeBuildsNothing()
    {
        auto &g3 = Single0riveManager::instance();
        Artboard *artboard = g3.artboard();
        TimelineController *idle = g3.timelineControllers().find(QStringLiteral("Idle"));
        TimelineController *spin = g3.timelineControllers().find(QStringLiteral("Timeline 1"));
        // A second initialize keeps the artboard and every controller pointer, and Idle stays
        // first among the attached timelines.
        QCoro::waitFor(g3.initialize());
        QCOMPARE(g3.artboard(), artboard);
        QCOMPARE(g3.timelineControllers().find(QStringLiteral("Idle")), idle);
        QCOMPARE(g3.timelineControllers().find(QStringLiteral("Timeline 1")), spin);
        QCOMPARE(artboard->attached().front(), idle);
    }

    void spinSoundOnlyForSpinNames_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("sounds");
        QTest::newRow("Game3 spin") << "Game3" << QStringList{"Timeline 17"} << 1;
        QTest::newRow("Game3 flash") << "Game3" << QStringList{"flash 17", "Timeline 2"} << 1;
        QTest::newRow("Game4 00 spin") << "Game4" << QStringList{"Timeline 00", "00 flash"} << 1;
        // "Timeline 00" plays nothing on Game3 yet still sounds, so the sound depends on the
        // name's form, not on a timeline being found.
        QTest::newRow("Game3 unknown spin name still sounds") << "Game3" << QStringList{"Timeline 00"} << 1;
        // Two spin names give two sounds, so a second spin does not cancel the sound due from the
        // first.
        QTest::newRow("two spins, two sounds") << "Game4" << QStringList{"Timeline 1", "Timeline 2"} << 2;
        QTest::newRow("Game4 flash only") << "Game4" << QStringList{"5 flash"} << 0;
    }

    void spinSoundOnlyForSpinNames()
    {
        QFETCH(QString, game);
        QFETCH(QStringList, names);
        QFETCH(int, sounds);
        Player p = player(game);
        int count = 0;
        QElapsedTimer clock;
        qint64 firstAfter = -1;
        // firstAfter records the milliseconds elapsed when the first sound fires, measured from
        // just before the plays.
        p.base->setSpinSound([&] {
            if (++count == 1)
                firstAfter = clock.elapsed();
        });
        clock.start();
        for (const QString &name : names)
            p.play(name);
        // No sound fires synchronously inside play. Each one waits for the delay.
        QCOMPARE(count, 0);
        // A wrong sound would be due together with the right ones.
        QTest::qWait(RivePlayerBase::kSpinSoundDelayMs + 150);
        // Waiting the delay plus 150 ms gives every due sound time to fire, and each must come no
        // sooner than the delay.
        QCOMPARE(count, sounds);
        if (sounds > 0)
            QVERIFY2(firstAfter >= RivePlayerBase::kSpinSoundDelayMs, qPrintable(QString::number(firstAfter)));
        p.base->setSpinSound({});
    }

    void spinEndsOnNumber_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("colour"); // red, black, green; empty: the file's own
        for (const char *n : {"0", "4", "7", "9"})
            QTest::addRow("Game1 %s", n) << "Game1" << n << "";
        QTest::newRow("Game2 3") << "Game2" << "3" << "";
        for (int n : {0, 17, 26, 32})
            QTest::addRow("Game3 %d", n) << "Game3" << QString::number(n)
                                         << (n == 0 ? "green" : kReds.count(n) ? "red" : "black");
        QTest::newRow("Game4 00") << "Game4" << "00" << "green";
        for (int n : {1, 2, 27, 28})
            QTest::addRow("Game4 %d", n) << "Game4" << QString::number(n) << (kReds.count(n) ? "red" : "black");
    }

    void spinEndsOnNumber()
    {
        QFETCH(QString, game);
        QFETCH(QString, number);
        QFETCH(QString, colour);
        Player p = player(game);
        p.base->setSpinSound({});
        Artboard &artboard = *p.base->artboard();
        const ArtboardDesc &desc = artboard.description();
        const bool wheelGame = game == QLatin1String("Game1") || game == QLatin1String("Game2");
        // Wheel games take the bare number and roulette games the full timeline name. Both are
        // expected to play "Timeline " + number.
        p.play(wheelGame ? number : QStringLiteral("Timeline ") + number);

        const Timeline *spin = desc.timeline(QStringLiteral("Timeline ") + number);
        QVERIFY(spin && spin->duration < 6.0);
        // advance is expected to return false once the spin has run past its end.
        QVERIFY(!artboard.advance(spin->duration + 0.1));
        QCOMPARE(artboard.labelAtPointer(), number);

        // The pocket index the number must have, from the published wheel order.
        int index = number.toInt();
        if (!wheelGame) {
            const auto &order = game == QLatin1String("Game3") ? kSingleZero : kDoubleZero;
            const int n = number == QLatin1String("00") ? 37 : number.toInt();
            // For wheel games the number is its own pocket index. For roulette it is the position
            // in the published order, so 17 on Game3 is index 8 of kSingleZero.
            index = int(std::find(order.begin(), order.end(), n) - order.begin());
            QCOMPARE(desc.wheel.pockets.size(), order.size());
        }
        const auto restingOn = [&](int pocket) {
            Pose pose = artboard.pose();
            // Turns the wheel so the pocket sits under the pointer. Pocket 8 of 37 gives −8 × 360
            // / 37 ≈ −77.84 degrees.
            at(pose, Property::WheelRotation) = -pocket * 360.0 / double(desc.wheel.pockets.size());
            return render(desc, pose);
        };

        const QImage shown = render(desc, artboard.pose());
        const QRect label = topLabelArea(desc.wheel);
        const double same = meanDifference(shown.copy(label), restingOn(index).copy(label));
        // Two pockets on, the colour is the same but the label differs.
        const double other = meanDifference(shown.copy(label), restingOn(index + 2).copy(label));
        // same must be near zero. other must exceed five times same, with same floored at 1, so
        // even a perfect match needs other above 5.
        QVERIFY2(same < 2.0 && other > 5.0 * std::max(same, 1.0),
                 qPrintable(QStringLiteral("same %1, other %2").arg(same).arg(other)));

        // The pocket's colour beside its label.
        const double r = desc.wheel.radius * 0.8, a = qDegreesToRadians(0.35 * desc.wheel.pocketAngle());
        const QColor c = shown.pixelColor(QPointF((desc.wheel.center.x() + r * std::sin(a)) * 0.8,
                                                  (desc.wheel.center.y() - r * std::cos(a)) * 0.8)
                                              .toPoint());
        if (colour == QLatin1String("red"))
            QVERIFY2(c.red() > 150 && c.green() < 80 && c.blue() < 80, qPrintable(c.name()));
        else if (colour == QLatin1String("black"))
            QVERIFY2(c.red() < 50 && c.green() < 50 && c.blue() < 50, qPrintable(c.name()));
        else if (colour == QLatin1String("green"))
            QVERIFY2(c.green() > 90 && c.red() < 60, qPrintable(c.name()));
        else
            QCOMPARE(c.name(), desc.wheel.pockets[size_t(index)].color.name());
    }

    void flashHighlightsTheNumber()
    {
        auto &g3 = Single0riveManager::instance();
        g3.setSpinSound({});
        // After two seconds the pointer rests on 26, and WheelHighlight holds its pocket index.
        g3.playTimeline(QStringLiteral("flash 26"));
        Artboard &artboard = *g3.artboard();
        QVERIFY(!artboard.advance(2.0));
        QCOMPARE(artboard.labelAtPointer(), QStringLiteral("26"));
        QCOMPARE(at(artboard.pose(), Property::WheelHighlight), 36.0); // 26 is the last pocket
        QCOMPARE(at(artboard.pose(), Property::HighlightOpacity), 1.0);
        // The highlight lightens the pocket (black) in the drawn wheel.
        const QImage lit = render(artboard.description(), artboard.pose());
        Pose plain = artboard.pose();
        // Renders the same pose with HighlightOpacity at 0, so the highlight is the only change in
        // the label box.
        at(plain, Property::HighlightOpacity) = 0;
        const QImage unlit = render(artboard.description(), plain);
        const QRect label = topLabelArea(artboard.description().wheel);
        QVERIFY(meanDifference(lit.copy(label), unlit.copy(label)) > 20);
    }

    void randomStringIsUniformOverTheList()
    {
        const QStringList items{"tree", "coins", "dollar"};
        std::map<QString, int> seen;
        // 3000 draws over three items expect about 1000 each. The standard deviation is sqrt(3000
        // × 1/3 × 2/3) ≈ 25.8, so the 800..1200 bounds sit about 7.7 deviations away.
        for (int i = 0; i < 3000; ++i)
            ++seen[getRandomString(items)];
        QCOMPARE(seen.size(), size_t(3));
        for (const auto &[item, count] : seen) {
            QVERIFY(items.contains(item));
            QVERIFY2(count > 800 && count < 1200, qPrintable(QString::number(count))); // expected 1000
        }
        // An empty list yields an empty string.
        QCOMPARE(getRandomString({}), QString());
    }
};

QTEST_MAIN(AnimationPlayersTest)
#include "tst_animationplayers.moc"
