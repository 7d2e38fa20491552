/*
 * Strokes a dashed rounded outline of a box. It walks each contour of the outline and cuts a dash
 * of dashWidth every dashWidth + dashSpace along it.
 */
#include "widgets/dashedborderpainter.h"

#include "widgets/pathmetrics.h"

#include <QPainter>

#include <algorithm>

namespace tarvo {

DashedBorderPainter::DashedBorderPainter(QColor color, double strokeWidth, double dashWidth, double dashSpace,
                                         double radius)
    : color_(color), strokeWidth_(strokeWidth), dashWidth_(dashWidth), dashSpace_(dashSpace), radius_(radius)
{
}

QPainterPath DashedBorderPainter::dashes(const QRectF &box) const
{
    QPainterPath result;
    // A dash that is not positive would never advance the walk.
    if (!(dashWidth_ > 0))
        return result;
    // A negative gap is treated as zero, which makes the dashes touch.
    const double space = std::max(dashSpace_, 0.0);
    const PathMetrics metrics(roundedOutline(box, radius_));
    for (int c = 0; c < metrics.contourCount(); ++c) {
        const double length = metrics.length(c);
        // Example: a contour 100 long with dash 6 and space 4 gets dashes starting at 0, 10, … 90.
        for (double distance = 0; distance < length; distance += dashWidth_ + space)
            result.addPolygon(metrics.extract(c, distance, distance + dashWidth_));
    }
    return result;
}

void DashedBorderPainter::paint(QPainter &painter, const QRectF &box) const
{
    const QPainterPath path = dashes(box);
    // An empty path (no positive dash width or no outline) draws nothing.
    if (path.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, strokeWidth_);
    // Flat caps keep each dash exactly dashWidth long, with no caps extending past its ends.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

} // namespace tarvo
