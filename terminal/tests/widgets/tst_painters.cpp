/*
 * Tests the border and background painters. roundedOutline and PathMetrics measure a rounded
 * rectangle as one contour that starts on the left edge and runs clockwise. DashedBorderPainter
 * places its dashes along that measured length, MeshPainter moves three blurred coloured glows
 * around anchors inside a box, and BorderShinePainter runs a spark with a rotating cross around
 * the outline. Some tests check geometry such as points, lengths and counts; others render into an
 * image and sample pixel colours. Each painter's shouldRepaint is also checked against the one
 * property that must trigger it.
 */
#include "widgets/bordershinepainter.h"
#include "widgets/dashedborderpainter.h"
#include "widgets/meshpainter.h"
#include "widgets/pathmetrics.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <functional>
#include <numbers>

using namespace tarvo;

namespace {

// Paints into a premultiplied ARGB image pre-filled with the background, and ends the painter
// before returning so that every stroke is flushed.
QImage render(QSize size, const QColor &background, const std::function<void(QPainter &)> &paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    paint(painter);
    painter.end();
    return image;
}

// Sums segment lengths, so a dash made of many short segments along an arc is measured along its
// curve.
double polylineLength(const QPolygonF &line)
{
    double total = 0;
    for (qsizetype i = 1; i < line.size(); ++i)
        total += QLineF(line[i - 1], line[i]).length();
    return total;
}

bool near(QPointF a, QPointF b, double tolerance)
{
    return QLineF(a, b).length() <= tolerance;
}

// Sum of one channel over the 3 × 3 pixels around a point.
int patch(const QImage &image, QPointF at, int (QColor::*channel)() const)
{
    // Takes a QColor member function such as &QColor::green, so one helper can sum any channel.
    int sum = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            sum += (image.pixelColor(int(at.x()) + dx, int(at.y()) + dy).*channel)();
    return sum;
}

} // namespace

class TestPainters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outlineStartsAtTheLeftEdgeAndRunsClockwise()
    {
        const PathMetrics metrics(roundedOutline(QRectF(0, 0, 200, 100), 30));
        QCOMPARE(metrics.contourCount(), 1);
        // For a 200 × 100 box with radius 30, the path starts at the bottom of the left straight
        // edge, at y = 100 − 30 = 70.
        QVERIFY(near(*metrics.pointAt(0, 0), QPointF(0, 70), 1e-9));
        QVERIFY(near(*metrics.pointAt(0, 40), QPointF(0, 30), 1e-6));
        // 40 up the left edge, then a quarter arc of 2π × 30 / 4 = 15π, then 70 along the top
        // straight from x = 30 reaches x = 100.
        QVERIFY(near(*metrics.pointAt(0, 40 + 15 * std::numbers::pi + 70), QPointF(100, 0), 0.3));
        // A zero-width box yields no contour at all.
        QCOMPARE(PathMetrics(roundedOutline(QRectF(0, 0, 0, 50), 30)).contourCount(), 0);
    }

    void dashesWalkTheOutline_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("dash");
        QTest::addColumn<double>("space");
        QTest::addColumn<double>("outlineLength");
        QTest::newRow("report row: 2 on, 2 off, radius 2")
            << QRectF(0, 0, 60, 30) << 2.0 << 2.0 << 2.0 << 112 + 52 + 4 * std::numbers::pi;
        QTest::newRow("longer dashes, radius 10")
            << QRectF(5, 5, 100, 40) << 10.0 << 5.0 << 3.0 << 160 + 40 + 20 * std::numbers::pi;
        QTest::newRow("radius larger than the box")
            << QRectF(0, 0, 40, 20) << 50.0 << 4.0 << 2.5 << 40 + 20 * std::numbers::pi;
    }

    void dashesWalkTheOutline()
    {
        QFETCH(QRectF, box);
        QFETCH(double, radius);
        QFETCH(double, dash);
        QFETCH(double, space);
        QFETCH(double, outlineLength);

        const PathMetrics outline(roundedOutline(box, radius));
        QVERIFY2(std::abs(outline.length(0) - outlineLength) < 0.2, qPrintable(QString::number(outline.length(0))));

        const QList<QPolygonF> dashes = DashedBorderPainter(Qt::white, 1, dash, space, radius).dashes(box).toSubpathPolygons();
        const double length = outline.length(0);
        // One dash per period, rounded up. For the first row, 176.57 / 4 = 44.1 gives 45 dashes,
        // the last starting at 176.
        QCOMPARE(dashes.size(), qsizetype(std::ceil(length / (dash + space))));
        for (qsizetype k = 0; k < dashes.size(); ++k) {
            const double start = double(k) * (dash + space);
            // For the first row, the last dash is 176.57 − 176 ≈ 0.57 long.
            const double expected = std::min(dash, length - start); // the last one is cut at the end
            QVERIFY2(std::abs(polylineLength(dashes[k]) - expected) < 0.05, qPrintable(QString::number(k)));
            QVERIFY2(near(dashes[k].first(), *outline.pointAt(0, start), 0.05), qPrintable(QString::number(k)));
        }
    }

    void dashesAreDrawnOnTheEdge()
    {
        // The report rows' border on a 40 × 20 box; the top edge lies on pixel row 10.
        const QRectF box(10.5, 10.5, 40, 20);
        const QImage image = render({61, 41}, Qt::black, [&](QPainter &p) {
            DashedBorderPainter(Qt::white, 1, 2, 2, 2).paint(p, box);
        });
        // The left straight is 20 − 4 = 16 and the corner arc is 2π × 2 / 4 = π, so the top
        // straight starts at about 19.14 along the path, at x = 10.5 + 2 = 12.5.
        const double topStart = 16 + std::numbers::pi; // left edge, then the corner
        int dashes = 0, gaps = 0;
        // Only periods lying wholly on the 36-long top straight are checked: k runs from 5 (start
        // 20) to 12 (end 52 ≤ 55.14), which makes 8 dashes.
        for (int k = 0; 4.0 * k + 4 <= topStart + 36; ++k) {
            if (4.0 * k < topStart)
                continue;
            const double dashMid = 4.0 * k + 1, gapMid = 4.0 * k + 3;
            // Maps a distance along the path to an x on the top edge: 12.5 plus the distance past
            // topStart.
            const int dashX = int(12.5 + dashMid - topStart);
            const int gapX = int(12.5 + gapMid - topStart);
            QVERIFY2(qGray(image.pixel(dashX, 10)) > 240, qPrintable(QString::number(dashX)));
            QVERIFY2(qGray(image.pixel(gapX, 10)) < 15, qPrintable(QString::number(gapX)));
            ++dashes;
            ++gaps;
        }
        QCOMPARE(dashes, 8);
        // The border is stroked, not filled.
        QCOMPARE(qGray(image.pixel(30, 20)), 0); // inside stays clear
    }

    void cornersAreRounded()
    {
        const QColor orange(0xFF, 0x88, 0x00);
        const QImage image = render({81, 61}, Qt::black, [&](QPainter &p) {
            // A 1000-long dash with no gap draws the whole outline as one continuous line.
            DashedBorderPainter(orange, 1, 1000, 0, 10).paint(p, QRectF(10.5, 10.5, 60, 40));
        });
        QCOMPARE(QColor(image.pixel(40, 10)), orange);
        QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::black)); // the square corner is cut off
        // Pixel (13, 13) has its centre at (13.5, 13.5), which is 7√2 ≈ 9.9 from the corner centre
        // (20.5, 20.5). The green check keeps the hue of the anti-aliased colour.
        const QColor onArc = image.pixelColor(13, 13);             // 10 from the corner's centre
        QVERIFY2(onArc.red() > 180 && std::abs(onArc.green() - onArc.red() * 0x88 / 0xFF) < 10,
                 qPrintable(onArc.name()));
    }

    void dashWithoutLengthDrawsNothing()
    {
        // A zero or negative dash length yields an empty path.
        QVERIFY(DashedBorderPainter(Qt::white, 1, 0, 0, 2).dashes(QRectF(0, 0, 50, 20)).isEmpty());
        QVERIFY(DashedBorderPainter(Qt::white, 1, -1, 3, 2).dashes(QRectF(0, 0, 50, 20)).isEmpty());
    }

    void dashedBorderRepaintsOnlyForANewColour()
    {
        const DashedBorderPainter old(Qt::white, 1, 2, 2, 2);
        // Width, dash, space and radius all differ here, yet only a colour change asks for a
        // repaint.
        QVERIFY(!DashedBorderPainter(Qt::white, 3, 5, 1, 8).shouldRepaint(old));
        QVERIFY(DashedBorderPainter(Qt::green, 1, 2, 2, 2).shouldRepaint(old));
    }

    void meshGlowsCircleTheirAnchors_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("second");
        QTest::addColumn<QPointF>("third");
        const QRectF box(0, 0, 1000, 500);
        const double s1 = 120 * std::sin(1.0), c1 = 120 * std::cos(1.0);
        // In the 1000 × 500 box, the first glow circles (200, 150) at radius 100, the second
        // circles (800, 350) at radius 150, and the third circles (500, 250) at radius 120,
        // starting at 1 radian.
        QTest::newRow("start") << 0.0 << box << QPointF(200, 250) << QPointF(950, 350) << QPointF(500 + s1, 250 + c1);
        QTest::newRow("quarter") << 0.25 << box << QPointF(300, 150) << QPointF(800, 500)
                                 << QPointF(500 + c1, 250 - s1);
        QTest::newRow("half") << 0.5 << box << QPointF(200, 50) << QPointF(650, 350) << QPointF(500 - s1, 250 - c1);
        QTest::newRow("full cycle") << 1.0 << box << QPointF(200, 250) << QPointF(950, 350)
                                    << QPointF(500 + s1, 250 + c1);
        // Anchors move with the box: shifting it by (100, 50) shifts every centre by the same
        // amount.
        QTest::newRow("moved box") << 0.0 << QRectF(100, 50, 1000, 500) << QPointF(300, 300) << QPointF(1050, 400)
                                   << QPointF(600 + s1, 300 + c1);
    }

    void meshGlowsCircleTheirAnchors()
    {
        QFETCH(double, progress);
        QFETCH(QRectF, box);
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        QFETCH(QPointF, third);
        const auto glows = MeshPainter(progress).glows(box);
        QVERIFY(near(glows[0].centre, first, 1e-9));
        QVERIFY(near(glows[1].centre, second, 1e-9));
        QVERIFY(near(glows[2].centre, third, 1e-9));
        QCOMPARE(glows[0].radius, 200.0);
        QCOMPARE(glows[1].radius, 250.0);
        QCOMPARE(glows[2].radius, 180.0);
        QCOMPARE(glows[0].colour, QColor(0x61, 0x20, 0xEE));
        QCOMPARE(glows[1].colour, QColor(0x00, 0xC2, 0xFF));
        QCOMPARE(glows[2].colour, QColor(0x70, 0x00, 0xFF));
    }

    void meshGlowIsABlurredDiscAtFortyPercent()
    {
        const QRectF box(0, 0, 1920, 1080);
        const QImage image = render(box.size().toSize(), Qt::transparent,
                                    [&](QPainter &p) { MeshPainter(0).paint(p, box); });
        const QPoint centre(384, 424); // first glow at progress 0
        const QColor peak = image.pixelColor(centre);
        // 102 is 40 % of 255, the peak opacity of a glow.
        QVERIFY2(std::abs(peak.alpha() - 102) <= 1, qPrintable(QString::number(peak.alpha())));
        // Stored premultiplied, so the unpremultiplied colour may be off by a step of rounding.
        QVERIFY2(std::abs(peak.red() - 0x61) <= 2 && std::abs(peak.green() - 0x20) <= 2 && std::abs(peak.blue() - 0xEE) <= 2,
                 qPrintable(peak.name()));

        // Sigma 50: the rim of the disc is about half as strong, 3 sigma beyond it nothing is left.
        const int rim = image.pixelColor(centre + QPoint(200, 0)).alpha();
        // At 200 px from the centre, which is the glow's radius, the blur leaves roughly half the
        // peak.
        QVERIFY2(rim > 0.38 * 102 && rim < 0.55 * 102, qPrintable(QString::number(rim)));
        const int inside = image.pixelColor(centre + QPoint(100, 0)).alpha();
        QVERIFY2(inside > 0.95 * 102, qPrintable(QString::number(inside)));
        // 350 px is 150 px past the rim, three sigma of 50, where nothing remains.
        QCOMPARE(image.pixelColor(centre + QPoint(350, 0)).alpha(), 0);
        QCOMPARE(image.pixelColor(1900, 20).alpha(), 0);
    }

    void meshMovesItsGlowsOnBlack()
    {
        const QRectF box(0, 0, 1920, 1080);
        const QImage image = render(box.size().toSize(), Qt::black,
                                    [&](QPainter &p) { MeshPainter(0.25).paint(p, box); });
        const QColor peak = image.pixelColor(484, 324); // first glow moved by a quarter turn
        // At 40 % over black the peak colour is about 0.4 × (0x61, 0x20, 0xEE) ≈ (39, 13, 95). The
        // point is (100, −100) from the glow's position at progress 0.
        QVERIFY2(std::abs(peak.red() - 39) <= 2 && std::abs(peak.green() - 13) <= 2 && std::abs(peak.blue() - 95) <= 2,
                 qPrintable(peak.name()));
        QCOMPARE(image.pixelColor(100, 1000), QColor(Qt::black)); // out of every glow's reach
    }

    void meshBlursOnce()
    {
        const QColor colour(0x61, 0x20, 0xEE);
        // Glow images are cached per radius and colour; an unchanged cacheKey after a full paint
        // shows that no new blurred image was made.
        const qint64 key = MeshPainter::glowImage(200, colour).cacheKey();
        render({400, 300}, Qt::black, [](QPainter &p) { MeshPainter(0.3).paint(p, QRectF(0, 0, 400, 300)); });
        QCOMPARE(MeshPainter::glowImage(200, colour).cacheKey(), key);
        QVERIFY(MeshPainter(0.5).shouldRepaint(MeshPainter(0.4)));
        QVERIFY(!MeshPainter(0.5).shouldRepaint(MeshPainter(0.5)));
    }

    void shineRunsAroundTheOutline_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QPointF>("spark");
        // Outline length of the 200 × 100 box with radius 30: two 140 straights, two 40 straights
        // and a full arc of 2π × 30.
        const double length = 2 * 140 + 2 * 40 + 60 * std::numbers::pi;
        QTest::newRow("start") << 0.0 << QPointF(0, 70);
        QTest::newRow("one lap") << 1.0 << QPointF(0, 70);
        // A progress of 40 / length covers exactly the left straight, up to (0, 30).
        QTest::newRow("top of the left edge") << 40 / length << QPointF(0, 30);
        // The outline is symmetric, so half a lap from (0, 70) lands on the mirror point (200,
        // 30).
        QTest::newRow("half a lap") << 0.5 << QPointF(200, 30);
        // Progress above 1 is held at a full lap, which ends back at the start rather than
        // wrapping to half a lap.
        QTest::newRow("beyond a lap is pinned") << 1.5 << QPointF(0, 70);
    }

    void shineRunsAroundTheOutline()
    {
        QFETCH(double, progress);
        QFETCH(QPointF, spark);
        const auto point = BorderShinePainter(progress).sparkPoint(QRectF(0, 0, 200, 100));
        QVERIFY(point);
        QVERIFY2(near(*point, spark, 0.3), qPrintable(QStringLiteral("%1,%2").arg(point->x()).arg(point->y())));
    }

    void shineCrossTurnsThreeTimesPerLap()
    {
        QCOMPARE(BorderShinePainter(0).crossAngle(), 0.0);
        // The angle is 6π × progress: three full turns per lap.
        QCOMPARE(BorderShinePainter(0.5).crossAngle(), 3 * std::numbers::pi);
        QCOMPARE(BorderShinePainter(1).crossAngle(), 6 * std::numbers::pi);
        QVERIFY(BorderShinePainter(0.5).shouldRepaint(BorderShinePainter(0.4)));
        QVERIFY(!BorderShinePainter(0.5).shouldRepaint(BorderShinePainter(0.5)));
    }

    void shineColours()
    {
        const QRectF box(50.5, 50.5, 200, 100);
        const QImage image = render({300, 200}, Qt::black, [&](QPainter &p) { BorderShinePainter(0).paint(p, box); });
        // Spark at (50.5, 120.5), the centre of pixel (50, 120).
        QCOMPARE(QColor(image.pixel(50, 120)), QColor(Qt::white));
        // Along the diagonal, clear of the cross: 7.07 from the centre is 28 % of the gradient's
        // radius of 25, almost the full #6120EE.
        const QColor ring = image.pixelColor(55, 115);
        QVERIFY2(std::abs(ring.red() - 106) <= 12 && std::abs(ring.green() - 45) <= 12 && std::abs(ring.blue() - 239) <= 12,
                 qPrintable(ring.name()));
        // 18.4 from the centre: the colour fading out; beyond the disc of 20 nothing.
        const QColor rim = image.pixelColor(63, 107);
        QVERIFY2(rim.blue() > 50 && rim.blue() < 130 && rim.green() < rim.blue(), qPrintable(rim.name()));
        // Offset (16, −16) is 22.6 from the spark, outside the 20-radius disc.
        QCOMPARE(QColor(image.pixel(66, 104)), QColor(Qt::black));
    }

    void shineCrossTurns()
    {
        // An eighth of a turn of the cross: its arms lie on the diagonals.
        for (const double progress : {0.0, 1.0 / 24}) {
            const BorderShinePainter shine(progress);
            const QRectF box(50.5, 50.5, 200, 100);
            const QImage image = render({300, 200}, Qt::black, [&](QPainter &p) { shine.paint(p, box); });
            const QPointF spark = *shine.sparkPoint(box);
            // Both samples lie about 6.5 from the spark: one on the horizontal axis and one on the
            // diagonal (4.6 × √2 ≈ 6.5).
            const int axis = patch(image, spark + QPointF(6.5, 0), &QColor::green);
            const int diagonal = patch(image, spark + QPointF(4.6, -4.6), &QColor::green);
            // At progress 1/24 the cross angle is 6π / 24 = π / 4, so the arms move from the axes
            // to the diagonals.
            if (progress == 0.0)
                QVERIFY2(axis > diagonal + 300, qPrintable(QStringLiteral("%1 %2").arg(axis).arg(diagonal)));
            else
                QVERIFY2(diagonal > axis + 300, qPrintable(QStringLiteral("%1 %2").arg(axis).arg(diagonal)));
        }
    }

    void shineInAnEmptyBoxDrawsNothing()
    {
        const BorderShinePainter shine(0.3);
        // A zero-width box has no outline, so there is no spark point and nothing is painted.
        QVERIFY(!shine.sparkPoint(QRectF(10, 10, 0, 40)));
        const QImage image = render({40, 60}, Qt::black, [&](QPainter &p) { shine.paint(p, QRectF(10, 10, 0, 40)); });
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(QColor(image.pixel(x, y)), QColor(Qt::black));
    }
};

QTEST_MAIN(TestPainters)
#include "tst_painters.moc"
