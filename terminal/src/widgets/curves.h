#pragma once

#include <QEasingCurve>

namespace tarvo {

// The common "ease-in-out" timing curve, cubic-bezier(0.42, 0, 0.58, 1); Qt's InOutCubic is steeper.
inline QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace tarvo
