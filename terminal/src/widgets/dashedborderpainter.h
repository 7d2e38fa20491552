#pragma once

#include <QColor>
#include <QPainterPath>

class QPainter;

namespace tarvo {

// A dashed rounded border along the edge of the box it paints (the stroke is centred on the edge).
class DashedBorderPainter {
public:
    DashedBorderPainter(QColor color, double strokeWidth, double dashWidth, double dashSpace, double radius);

    void paint(QPainter &painter, const QRectF &box) const;
    // Only a new colour needs a repaint.
    bool shouldRepaint(const DashedBorderPainter &old) const { return color_ != old.color_; }

    // The dashes as open sub-paths: from each contour's start, dashWidth drawn then dashSpace left
    // out, the last dash cut at the contour's end. Empty when dashWidth is not positive.
    QPainterPath dashes(const QRectF &box) const;

    QColor color() const { return color_; }

private:
    QColor color_;
    double strokeWidth_;
    double dashWidth_;
    double dashSpace_;
    double radius_;
};

} // namespace tarvo
