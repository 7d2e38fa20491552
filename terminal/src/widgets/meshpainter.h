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

    struct Glow {
        QPointF centre;
        double radius;
        QColor colour;
    };

    explicit MeshPainter(double progress) : progress_(progress) {}

    void paint(QPainter &painter, const QRectF &box) const;
    bool shouldRepaint(const MeshPainter &old) const { return progress_ != old.progress_; }

    double progress() const { return progress_; }
    std::array<Glow, 3> glows(const QRectF &box) const;

    // The cached picture of a glow of that radius and colour: the disc blurred with kBlurSigma
    // at kOpacity, centred, reaching 3 sigma beyond the radius.
    static QImage glowImage(double radius, const QColor &colour);
    // Blurs the three glows ahead of the first frame (tens of milliseconds), e.g. while a screen is built.
    static void prepare();
    // Blurs them on workers, one each (beside start-up's loading); the pictures (the future's
    // results) are taken into the cache by adopt() on the UI thread.
    static QFuture<QImage> prepareBeside();
    static void adopt(const QList<QImage> &glows);

private:
    double progress_;
};

} // namespace tarvo
