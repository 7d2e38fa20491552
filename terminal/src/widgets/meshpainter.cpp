/*
 * Paints a background of three coloured glows that circle around fixed points of the box as
 * progress_ goes from 0 to 1. Each glow is a disc blurred by a Gaussian. It is computed
 * numerically once per radius, colour and scale into a premultiplied image and kept in a
 * process-wide cache, so paint() only blits cached images. prepare() fills the cache on the
 * calling thread, while prepareBeside() renders the same images on workers and adopt() stores them
 * in glow order.
 */
#include "widgets/meshpainter.h"

#include <QHash>
#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <numbers>

namespace tarvo {

namespace {

// exp(-x) * I0(x) for x >= 0 (Abramowitz & Stegun 9.8.1, 9.8.2; error below 2e-7).
double scaledBesselI0(double x)
{
    // Uses one polynomial in (x / 3.75)^2 up to 3.75 and another in 3.75 / x beyond. The scaled
    // form stays finite for large x, which the kernel relies on.
    if (x <= 3.75) {
        const double t = (x / 3.75) * (x / 3.75);
        return std::exp(-x) *
               (1 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813))))));
    }
    const double t = 3.75 / x;
    const double p = 0.39894228 +
                     t * (0.01328592 +
                          t * (0.00225319 +
                               t * (-0.00157565 +
                                    t * (0.00916281 +
                                         t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377)))))));
    return p / std::sqrt(x);
}

// Intensity at distance rho from the centre of a unit disc of `radius` blurred by a Gaussian of
// `sigma`: the radial integral of the disc against the 2-D Gaussian (Bessel I0 kernel), Simpson rule.
double blurredDisc(double radius, double sigma, double rho)
{
    const double s2 = sigma * sigma;
    auto kernel = [&](double r) {
        // exp(-(r-rho)^2/2s2) * exp(-x) I0(x) is exp(-(r^2+rho^2)/2s2) I0(x) with finite terms.
        return r / s2 * std::exp(-(r - rho) * (r - rho) / (2 * s2)) * scaledBesselI0(r * rho / s2);
    };
    constexpr int steps = 96; // even
    const double h = radius / steps;
    // Simpson weights count each end once, odd points 4 times and even interior points twice, with
    // the total scaled by h / 3. The result is clamped to 0..1 so rounding cannot push it outside
    // that range.
    double sum = kernel(0) + kernel(radius);
    for (int i = 1; i < steps; ++i)
        sum += kernel(i * h) * (i % 2 ? 4 : 2);
    return std::clamp(sum * h / 3, 0.0, 1.0);
}

QImage renderGlow(double radius, const QColor &colour, double scale)
{
    const double sigma = MeshPainter::kBlurSigma * scale;
    radius *= scale;
    // The image reaches 3 sigma past the disc's edge. At scale 1, a radius of 200 gives an image 2
    // * (200 + 3 sigma) pixels wide, rounded up.
    const double reach = radius + 3 * sigma;
    const int size = int(std::ceil(2 * reach));
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    // Radial profile per pixel of distance, premultiplied colours looked up per pixel of the image.
    QList<double> profile;
    // There is one sample per pixel of distance, scaled by kOpacity, running to reach + 2. Pixels
    // farther out, in the image's corners, stay transparent.
    for (double rho = 0; rho <= reach + 2; rho += 1)
        profile << blurredDisc(radius, sigma, rho) * MeshPainter::kOpacity;

    // The glow is symmetric: one quadrant is computed and mirrored into the other three.
    const double c = size / 2.0;
    // half rounds up, so an odd size also covers the middle row and column, which the mirroring
    // then writes onto themselves.
    const int half = (size + 1) / 2;
    for (int y = 0; y < half; ++y) {
        auto *top = reinterpret_cast<QRgb *>(image.scanLine(y));
        auto *bottom = reinterpret_cast<QRgb *>(image.scanLine(size - 1 - y));
        // Distances are measured from pixel centres (the + 0.5) to the image centre c.
        const double dy = y + 0.5 - c;
        for (int x = 0; x < half; ++x) {
            const double dx = x + 0.5 - c;
            const double rho = std::sqrt(dx * dx + dy * dy);
            const qsizetype i = qsizetype(rho);
            if (i + 1 >= profile.size())
                continue;
            // The profile is interpolated linearly: rho 12.25 blends profile[12] at 0.75 with
            // profile[13] at 0.25.
            const double f = rho - double(i);
            const double alpha = profile[i] * (1 - f) + profile[i + 1] * f;
            // Each colour channel is multiplied by alpha because the format is premultiplied, and
            // every channel is rounded to the nearest value.
            const QRgb pixel = qRgba(int(colour.red() * alpha + 0.5), int(colour.green() * alpha + 0.5),
                                     int(colour.blue() * alpha + 0.5), int(255 * alpha + 0.5));
            top[x] = top[size - 1 - x] = bottom[x] = bottom[size - 1 - x] = pixel;
        }
    }
    return image;
}

} // namespace

namespace {

quint64 glowKey(double radius, const QColor &colour, double scale)
{
    // The key places the scaled radius in sixteenths of a pixel at bit 40 and up, the scale in
    // 1/256 steps at bit 32, and the ARGB colour in the low 32 bits, combined with XOR.
    return (quint64(qRound(radius * scale * 16)) << 40) ^ (quint64(qRound(scale * 256)) << 32) ^ colour.rgba();
}

QHash<quint64, QImage> &glowCache() // UI thread only; looked up per rectangle painted
{
    // A function-local static, created on first use and shared by every MeshPainter.
    static QHash<quint64, QImage> cache;
    return cache;
}

} // namespace

QImage MeshPainter::glowImage(double radius, const QColor &colour, double scale)
{
    QHash<quint64, QImage> &cache = glowCache();
    const quint64 key = glowKey(radius, colour, scale);
    auto it = cache.constFind(key);
    // On a miss, the glow is rendered on the spot and stored under its key.
    if (it == cache.constEnd())
        it = cache.insert(key, renderGlow(radius, colour, scale));
    return *it;
}

void MeshPainter::prepare()
{
    // A throwaway MeshPainter and an empty box are enough here, because the radii and colours from
    // glows() depend on neither the box nor progress_. Only kComposeScale is cached; a paint() at
    // another scale renders on first use.
    for (const Glow &glow : MeshPainter(0).glows(QRectF()))
        glowImage(glow.radius, glow.colour, kComposeScale);
}

QFuture<QImage> MeshPainter::prepareBeside()
{
    // One worker per glow; the results keep the glows' order.
    const auto all = MeshPainter(0).glows(QRectF());
    return QtConcurrent::mapped(QList<Glow>(all.begin(), all.end()),
                                [](const Glow &glow) { return renderGlow(glow.radius, glow.colour, kComposeScale); });
}

void MeshPainter::adopt(const QList<QImage> &images)
{
    const auto all = MeshPainter(0).glows(QRectF());
    // Stores as many images as both lists hold, under the keys glowImage() builds at
    // kComposeScale. Because the cache is for the UI thread only, adopt runs there.
    for (size_t i = 0; i < all.size() && i < size_t(images.size()); ++i)
        glowCache().insert(glowKey(all[i].radius, all[i].colour, kComposeScale), images[qsizetype(i)]);
}

std::array<MeshPainter::Glow, 3> MeshPainter::glows(const QRectF &box) const
{
    // progress_ from 0 to 1 maps to one full turn a. The first centre circles (0.2 w, 0.3 h) at a
    // fixed 100 px, so at progress 0.25 it sits 100 px to the right of that point. The third glow
    // runs one radian ahead.
    const double a = progress_ * 2 * std::numbers::pi;
    const double w = box.width(), h = box.height();
    const QPointF o = box.topLeft();
    return {{
        {o + QPointF(0.2 * w + 100 * std::sin(a), 0.3 * h + 100 * std::cos(a)), 200, QColor(0x61, 0x20, 0xEE)},
        {o + QPointF(0.8 * w + 150 * std::cos(a), 0.7 * h + 150 * std::sin(a)), 250, QColor(0x00, 0xC2, 0xFF)},
        {o + QPointF(0.5 * w + 120 * std::sin(a + 1), 0.5 * h + 120 * std::cos(a + 1)), 180,
         QColor(0x70, 0x00, 0xFF)},
    }};
}

void MeshPainter::paint(QPainter &painter, const QRectF &box, double scale) const
{
    // The clip's bounding box lets glows wholly outside it be skipped. Without a clip, every glow
    // is drawn.
    const QRect clip = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : QRect();
    for (const Glow &glow : glows(box)) {
        const QImage image = glowImage(glow.radius, glow.colour, scale);
        // Centres are in the box's units and are multiplied by scale into the painter's
        // coordinates, with the image centred on the result. A centre at (300, 200) at scale 2
        // with a 1000-pixel image draws from (100, -100).
        const QPointF topLeft = glow.centre * scale - QPointF(image.width() / 2.0, image.height() / 2.0);
        if (!clip.isNull() && !clip.intersects(QRectF(topLeft, QSizeF(image.size())).toAlignedRect()))
            continue;
        painter.drawImage(topLeft, image);
    }
}

} // namespace tarvo
