#pragma once

#include <QFont>

namespace tarvo {

// The asset font families, resolved to installed free fonts.
inline constexpr auto kFontBernard = "Bernard";
inline constexpr auto kFontDigital = "DS-Digital";
inline constexpr auto kFontSagona = "Sagona Book";

void installFontSubstitutions();
QFont assetFont(const char *family, double pixelSize, int weight = QFont::Normal);

} // namespace tarvo
