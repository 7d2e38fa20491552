#pragma once

#include <QColor>
#include <QFuture>
#include <QList>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <array>

class QPainter;

namespace tarvo {

// Three soft glows (blurred discs at 40 % opacity) circling about fixed anchor points of the box,
// once per cycle of `progress` 0..1. Each glow is blurred once per process into an image that is
// only moved per frame.
class MeshPainter {
public:
    static constexpr double kBlurSigma = 50.0;
    static constexpr double kOpacity = 0.4;
    // The scale a screen composes the glows at: blurred over 50 px, at half resolution they
    // differ from full resolution by under a level of colour, for a quarter of the pixels.
    static constexpr double kComposeScale = 0.5;

    struct Glow {
        QPointF centre;
        double radius;
        QColor colour;
    };

    explicit MeshPainter(double progress) : progress_(progress) {}

    // Draws the glows of `box` into a painter whose pixels are `scale` of the box's (glows
    // pictured at that scale: radius and blur scaled alike).
    void paint(QPainter &painter, const QRectF &box, double scale = 1.0) const;
    bool shouldRepaint(const MeshPainter &old) const { return progress_ != old.progress_; }

    double progress() const { return progress_; }
    std::array<Glow, 3> glows(const QRectF &box) const;

    // The cached picture of a glow of that radius and colour: the disc blurred with kBlurSigma
    // at kOpacity, centred, reaching 3 sigma beyond the radius; at `scale`, radius and blur scaled.
    static QImage glowImage(double radius, const QColor &colour, double scale = 1.0);
    // Blurs the three glows at kComposeScale ahead of the first frame, e.g. while a screen is built.
    static void prepare();
    // Blurs them at kComposeScale on workers, one each (beside start-up's loading); the pictures
    // (the future's results) are taken into the cache by adopt() on the UI thread.
    static QFuture<QImage> prepareBeside();
    static void adopt(const QList<QImage> &glows);

private:
    double progress_;
};

} // namespace tarvo
