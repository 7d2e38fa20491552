#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>

namespace tarvo::reportstyle {

inline const QColor kGreen(0x4C, 0xAF, 0x50);
inline const QColor kDarkGreen(0x2E, 0x7D, 0x32);
inline const QColor kRed(0xF4, 0x43, 0x36);
inline const QColor kYellow(0xFF, 0xEB, 0x3B);
inline const QColor kPanelBlack(0x00, 0x00, 0x00);
inline const QColor kPanelDark(0x1C, 0x1C, 0x1E);
inline const QColor kBarrier(0, 0, 0, 138);

// Logical pixels.
inline constexpr double kBorderWidth = 2.0;
inline constexpr double kPanelPadding = 20.0;

// The report's fonts: one family, pixel sizes from fractions of the window width.
QFont font(double pixelSize, bool bold = false);
double cornerRadius(const QSizeF &window);

} // namespace tarvo::reportstyle
