/*
 * Paints a spark at a point on the box's rounded outline, chosen by progress: a glow disc, a white
 * dot and a turning cross. The position is that share of the outline's length, so a progress of
 * 0.25 is a quarter of the way along the first contour.
 */
#include "widgets/bordershinepainter.h"

#include "widgets/pathmetrics.h"

#include <QPainter>
#include <QRadialGradient>

#include <numbers>

namespace tarvo {

namespace {
const QColor kGlowColour(0x61, 0x20, 0xEE);
}

std::optional<QPointF> BorderShinePainter::sparkPoint(const QRectF &box) const
{
    const PathMetrics metrics(roundedOutline(box, kCornerRadius));
    if (metrics.contourCount() == 0)
        return std::nullopt;
    // When no point is found at that distance, the box's top-left corner is used.
    return metrics.pointAt(0, progress_ * metrics.length(0)).value_or(box.topLeft());
}

double BorderShinePainter::crossAngle() const
{
    // A progress of 0.5 gives 1.5 turns, 3π radians.
    return progress_ * 2 * std::numbers::pi * kCrossTurnsPerLap;
}

void BorderShinePainter::paint(QPainter &painter, const QRectF &box) const
{
    const std::optional<QPointF> spark = sparkPoint(box);
    if (!spark)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(*spark);

    // The gradient spans a 50 × 50 square (radius 25); the glow disc is smaller, so its rim keeps some colour.
    QRadialGradient glow(QPointF(0, 0), kGradientBox / 2);
    QColor clear = kGlowColour;
    clear.setAlpha(0);
    glow.setColorAt(0.0, Qt::white);
    glow.setColorAt(0.3, kGlowColour);
    glow.setColorAt(1.0, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    // The glow radius of 20 ends at 0.8 of the gradient's radius of 25, between the glow colour at
    // 0.3 and clear at 1.0, so the disc's rim is still partly coloured.
    painter.drawEllipse(QPointF(0, 0), kGlowRadius, kGlowRadius);

    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(0, 0), kDotRadius, kDotRadius);

    // QPainter::rotate takes degrees, so the radians are converted.
    painter.rotate(crossAngle() * 180.0 / std::numbers::pi);
    QColor crossColour = Qt::white;
    crossColour.setAlphaF(0.9f);
    QPen pen(crossColour, kCrossWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(-kCrossHalfLength, 0), QPointF(kCrossHalfLength, 0));
    painter.drawLine(QPointF(0, -kCrossHalfLength), QPointF(0, kCrossHalfLength));
    painter.restore();
}

} // namespace tarvo
