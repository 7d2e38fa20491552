#pragma once

#include "services/animation/animationfile.h"

#include <QImage>
#include <QRectF>

class QPainter;

namespace tarvo::anim {

class Artboard;

// Draws an artboard scaled to fit a target rectangle (aspect kept, centred). The wheel disc and
// the static frame are drawn once per size into cached images; a frame only rotates the disc
// and draws the few moving parts over it.
class ArtboardRenderer {
public:
    void render(QPainter &painter, const Artboard &artboard, const QRectF &target);
    void render(QPainter &painter, const ArtboardDesc &desc, const Pose &pose, const QRectF &target);

    // The part of `target` the artboard takes when scaled to fit.
    static QRectF fitRect(const QSizeF &artboard, const QRectF &target);

private:
    void prepare(const ArtboardDesc &desc, double scale, double dpr);

    const ArtboardDesc *cachedFor_ = nullptr;
    double cachedScale_ = 0;
    double cachedDpr_ = 0;
    QImage frame_; // background and rim, artboard-sized
    QImage disc_;  // pockets and labels at rotation 0
};

} // namespace tarvo::anim
