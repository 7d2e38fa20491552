#pragma once

#include <QFont>
#include <QFuture>

namespace tarvo {

// The asset font families, resolved to installed free fonts.
inline constexpr auto kFontBernard = "Bernard";
inline constexpr auto kFontDigital = "DS-Digital";
inline constexpr auto kFontSagona = "Sagona Book";

void installFontSubstitutions();
// Reads the system's font list and opens the asset fonts' substitutes on a worker thread, so
// that the first screen's text does not wait for it (start-up runs it beside its loading).
QFuture<void> warmFonts();
QFont assetFont(const char *family, double pixelSize, int weight = QFont::Normal);

} // namespace tarvo
