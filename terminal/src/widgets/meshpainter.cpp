#include "widgets/meshpainter.h"

#include <QHash>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace tarvo {

namespace {

// Intensity at distance rho from the centre of a unit disc of `radius` blurred by a Gaussian of
// `sigma`: the radial integral of the disc against the 2-D Gaussian (Bessel I0 kernel), Simpson rule.
double blurredDisc(double radius, double sigma, double rho)
{
    const double s2 = sigma * sigma;
    auto kernel = [&](double r) {
        const double x = r * rho / s2;
        // exp(-(r-rho)^2/2s2) * exp(-x) I0(x) keeps the terms finite for large x.
        return r / s2 * std::exp(-(r - rho) * (r - rho) / (2 * s2)) * std::exp(-x) * std::cyl_bessel_i(0.0, x);
    };
    constexpr int steps = 128; // even
    const double h = radius / steps;
    double sum = kernel(0) + kernel(radius);
    for (int i = 1; i < steps; ++i)
        sum += kernel(i * h) * (i % 2 ? 4 : 2);
    return std::clamp(sum * h / 3, 0.0, 1.0);
}

QImage renderGlow(double radius, const QColor &colour)
{
    const double reach = radius + 3 * MeshPainter::kBlurSigma;
    const int size = int(std::ceil(2 * reach));
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    // Radial profile at half-pixel steps, then looked up per pixel.
    const double step = 0.5;
    QList<double> profile;
    for (double rho = 0; rho <= reach + 2 * step; rho += step)
        profile << blurredDisc(radius, MeshPainter::kBlurSigma, rho) * MeshPainter::kOpacity;

    const double c = size / 2.0;
    for (int y = 0; y < size; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const double rho = std::hypot(x + 0.5 - c, y + 0.5 - c) / step;
            const qsizetype i = qsizetype(rho);
            if (i + 1 >= profile.size())
                continue;
            const double f = rho - double(i);
            const double alpha = profile[i] * (1 - f) + profile[i + 1] * f;
            line[x] = qRgba(int(std::lround(colour.red() * alpha)), int(std::lround(colour.green() * alpha)),
                            int(std::lround(colour.blue() * alpha)), int(std::lround(255 * alpha)));
        }
    }
    return image;
}

} // namespace

QImage MeshPainter::glowImage(double radius, const QColor &colour)
{
    static QHash<QString, QImage> cache; // UI thread only
    const QString key = QString::number(radius) + colour.name();
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, renderGlow(radius, colour));
    return *it;
}

std::array<MeshPainter::Glow, 3> MeshPainter::glows(const QRectF &box) const
{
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

void MeshPainter::paint(QPainter &painter, const QRectF &box) const
{
    for (const Glow &glow : glows(box)) {
        const QImage image = glowImage(glow.radius, glow.colour);
        const QPointF half(image.width() / 2.0, image.height() / 2.0);
        painter.drawImage(glow.centre - half, image);
    }
}

} // namespace tarvo
