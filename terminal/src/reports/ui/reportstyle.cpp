/*
 * Builds report fonts in the kFontSagona asset face, plus a corner radius of 0.8% of window width
 * clamped to 6–18.
 */
#include "reports/ui/reportstyle.h"

#include "widgets/fonts.h"

#include <algorithm>

namespace tarvo::reportstyle {

QFont font(double pixelSize, bool bold)
{
    return assetFont(kFontSagona, pixelSize, bold ? QFont::Bold : QFont::Normal);
}

double cornerRadius(const QSizeF &window)
{
    return std::clamp(window.width() * 0.008, 6.0, 18.0);
}

} // namespace tarvo::reportstyle
