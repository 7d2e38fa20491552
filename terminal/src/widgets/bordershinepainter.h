#pragma once

#include <QPointF>
#include <optional>

class QPainter;
class QRectF;

namespace tarvo {

// A spark running around the rounded border (radius 30) of its box: one lap as `progress` goes
// from 0 to 1, its cross turning three times per lap. Paints nothing for an empty box.
class BorderShinePainter {
public:
    static constexpr double kCornerRadius = 30.0;
    static constexpr double kGlowRadius = 20.0;
    static constexpr double kGradientBox = 50.0;
    static constexpr double kDotRadius = 4.0;
    static constexpr double kCrossHalfLength = 8.0;
    static constexpr double kCrossWidth = 1.2;
    static constexpr int kCrossTurnsPerLap = 3;

    explicit BorderShinePainter(double progress) : progress_(progress) {}

    void paint(QPainter &painter, const QRectF &box) const;
    bool shouldRepaint(const BorderShinePainter &old) const { return progress_ != old.progress_; }

    double progress() const { return progress_; }
    // None when the box has no outline; the box's top-left when no point can be found.
    std::optional<QPointF> sparkPoint(const QRectF &box) const;
    // The cross's turn in radians, clockwise on screen.
    double crossAngle() const;

private:
    double progress_;
};

} // namespace tarvo
