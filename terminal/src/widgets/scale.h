#pragma once

#include <QSizeF>

class QWidget;

namespace tarvo {

// Design size 360 × 690: widths scale by window width / 360, heights by
// max(window height, 700) / 690, fonts like widths. Every screen sizes itself through this.
struct Scale {
    static constexpr double kDesignWidth = 360.0;
    static constexpr double kDesignHeight = 690.0;
    static constexpr double kMinHeight = 700.0;

    QSizeF window;

    double w(double designUnits) const { return designUnits * window.width() / kDesignWidth; }
    double h(double designUnits) const;
    double sp(double designFontSize) const { return w(designFontSize); }

    // The scale of the window that holds `widget`.
    static Scale of(const QWidget *widget);
};

} // namespace tarvo
