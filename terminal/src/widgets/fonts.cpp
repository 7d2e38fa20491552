/*
 * Maps the three asset font families to fallback families, builds fonts of those families at a
 * pixel size and weight, and warms the font database on a worker thread. Qt resolves a family
 * through its substitution list when it matches a font, so warming opens the substitutes only if
 * installFontSubstitutions has already run.
 */
#include "widgets/fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

namespace tarvo {

void installFontSubstitutions()
{
    // Each list is tried in order when the family named first is not installed.
    QFont::insertSubstitutions(QString::fromLatin1(kFontBernard), {QStringLiteral("Bebas Neue"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QString::fromLatin1(kFontDigital), {QStringLiteral("DSEG7 Classic"), QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QString::fromLatin1(kFontSagona), {QStringLiteral("Roboto Slab"), QStringLiteral("DejaVu Serif")});
}

QFuture<void> warmFonts()
{
    return QtConcurrent::run([] {
        // Reading the family list loads the font database, and measuring a height makes Qt match
        // and open each family's font, so later lookups on the UI thread find them ready.
        QFontDatabase::families();
        for (const char *family : {kFontBernard, kFontDigital, kFontSagona})
            QFontMetricsF(assetFont(family, 16)).height();
    });
}

QFont assetFont(const char *family, double pixelSize, int weight)
{
    QFont font(QString::fromLatin1(family));
    // Rounds to whole pixels and keeps at least 1, because a pixel size must be positive. For
    // example, 0.3 gives 1 and 15.6 gives 16.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace tarvo
