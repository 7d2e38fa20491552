/*
 * Builds a rounded-rectangle outline and measures paths along their length. PathMetrics flattens
 * each subpath into a polyline and stores, for each point, its distance from the contour's start.
 * pointAt and extract binary-search these distances and interpolate linearly between neighbouring
 * points.
 */
#include "widgets/pathmetrics.h"

#include <QLineF>
#include <QTransform>

#include <algorithm>

namespace tarvo {

QPainterPath roundedOutline(const QRectF &box, double radius)
{
    QPainterPath path;
    if (box.isEmpty())
        return path;
    // The radius is clamped to half the shorter side: a 100×40 box with radius 30 gets 20. A
    // negative radius gives square corners.
    const double r = std::clamp(radius, 0.0, std::min(box.width(), box.height()) / 2);
    const double d = 2 * r;
    const double l = box.left(), t = box.top(), rt = box.right(), b = box.bottom();
    path.moveTo(l, b - r);
    path.lineTo(l, t + r);
    // Angles are in degrees counter-clockwise from three o'clock, so a negative sweep runs
    // clockwise on screen.
    path.arcTo(QRectF(l, t, d, d), 180, -90);
    path.lineTo(rt - r, t);
    path.arcTo(QRectF(rt - d, t, d, d), 90, -90);
    path.lineTo(rt, b - r);
    path.arcTo(QRectF(rt - d, b - d, d, d), 0, -90);
    path.lineTo(l + r, b);
    path.arcTo(QRectF(l, b - d, d, d), 270, -90);
    path.closeSubpath();
    return path;
}

PathMetrics::PathMetrics(const QPainterPath &path)
{
    // Qt flattens curves to a fixed device tolerance; flattening an enlarged copy keeps lengths
    // accurate to well under a pixel on small corners.
    constexpr double kFineness = 16;
    const QList<QPolygonF> polygons = path.toSubpathPolygons(QTransform::fromScale(kFineness, kFineness));
    for (QPolygonF polygon : polygons) {
        // Scales the points back to path coordinates.
        for (QPointF &point : polygon)
            point /= kFineness;
        Contour contour;
        double total = 0;
        // Points (0,0), (3,4), (3,4), (3,10) keep three points, with cumulative distances 0, 5 and
        // 11.
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            if (i > 0) {
                const double step = QLineF(polygon[i - 1], polygon[i]).length();
                if (step == 0)
                    continue; // repeated points would make divisions by zero below
                total += step;
            }
            contour.points << polygon[i];
            contour.cumulative << total;
        }
        // Only non-empty subpaths get a contour index.
        if (!contour.points.isEmpty())
            contours_ << contour;
    }
}

double PathMetrics::length(int contour) const
{
    // An index out of range yields 0, which callers treat as an empty contour.
    if (contour < 0 || contour >= contours_.size())
        return 0;
    return contours_[contour].cumulative.last();
}

namespace {

QPointF interpolate(const QPolygonF &points, const QList<double> &cumulative, double distance)
{
    const auto it = std::lower_bound(cumulative.begin(), cumulative.end(), distance);
    // The clamp guarantees a segment [i-1, i]; callers pass only contours of positive length,
    // which hold two or more points. For cumulative distances 0, 5, 11 and distance 8: i = 2, f =
    // 3/6 = 0.5.
    const qsizetype i = std::clamp<qsizetype>(it - cumulative.begin(), 1, cumulative.size() - 1);
    const double span = cumulative[i] - cumulative[i - 1];
    const double f = span > 0 ? (distance - cumulative[i - 1]) / span : 0.0;
    return points[i - 1] + (points[i] - points[i - 1]) * f;
}

} // namespace

std::optional<QPointF> PathMetrics::pointAt(int contour, double distance) const
{
    const double total = length(contour);
    // This also rejects a bad index and single-point contours.
    if (!(total > 0))
        return std::nullopt;
    const Contour &c = contours_[contour];
    return interpolate(c.points, c.cumulative, std::clamp(distance, 0.0, total));
}

QPolygonF PathMetrics::extract(int contour, double from, double to) const
{
    const double total = length(contour);
    // Clamping first makes reversed or equal ends give an empty polyline.
    from = std::clamp(from, 0.0, total);
    to = std::clamp(to, 0.0, total);
    if (!(total > 0) || from >= to)
        return {};
    const Contour &c = contours_[contour];
    QPolygonF piece;
    piece << interpolate(c.points, c.cumulative, from);
    // Interior vertices keep the corners, while the ends are interpolated so the piece starts and
    // stops exactly at from and to.
    for (qsizetype i = 0; i < c.points.size(); ++i) {
        if (c.cumulative[i] > from && c.cumulative[i] < to)
            piece << c.points[i];
    }
    piece << interpolate(c.points, c.cumulative, to);
    return piece;
}

} // namespace tarvo
