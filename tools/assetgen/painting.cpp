/*
 * Drawing helpers shared by every picture family: blank canvases, soft glows, the display font,
 * the gold gradient, and outline-then-fill drawing of paths. They keep no state of their own.
 * Callers rely on glow and fillOutlined leaving the painter's pen set to none.
 */
#include "painting.h"

#include <QRadialGradient>

#include <algorithm>

namespace assetgen {

QImage canvas(int w, int h, bool transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(transparent ? Qt::transparent : Qt::black);
    return image;
}

void glow(QPainter &p, QPointF centre, double radius, QColor colour)
{
    QRadialGradient g(centre, radius);
    g.setColorAt(0, colour);
    // The edge uses the same colour at alpha 0, so the light fades out in its own hue instead of
    // toward black.
    colour.setAlpha(0);
    g.setColorAt(1, colour);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

QFont displayFont(double pixelSize, int weight)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The clamp keeps tiny or fractional sizes usable; for example, 0.4 becomes 1 pixel.
    f.setPixelSize(std::max(1, int(pixelSize)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QLinearGradient goldGradient(double top, double bottom)
{
    QLinearGradient gold(0, top, 0, bottom);
    gold.setColorAt(0.0, QColor(255, 248, 200));
    gold.setColorAt(0.45, QColor(255, 210, 80));
    gold.setColorAt(0.55, QColor(228, 150, 20));
    gold.setColorAt(1.0, QColor(255, 205, 90));
    return gold;
}

void fillOutlined(QPainter &p, const QPainterPath &path, double pixelSize, const QBrush &fill, const QColor &outline)
{
    // The outline is 12% of the lettering size and is drawn first, so the fill drawn over it hides
    // the inner half.
    p.setPen(QPen(outline, pixelSize * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
}

} // namespace assetgen
