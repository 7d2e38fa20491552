#include "widgets/fonts.h"

#include <QStringList>

namespace tarvo {

void installFontSubstitutions()
{
    QFont::insertSubstitutions(QString::fromLatin1(kFontBernard), {QStringLiteral("Bebas Neue"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QString::fromLatin1(kFontDigital), {QStringLiteral("DSEG7 Classic"), QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QString::fromLatin1(kFontSagona), {QStringLiteral("Roboto Slab"), QStringLiteral("DejaVu Serif")});
}

QFont assetFont(const char *family, double pixelSize, int weight)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace tarvo
