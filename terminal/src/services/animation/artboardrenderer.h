#pragma once

#include "services/animation/animationfile.h"

#include <QImage>
#include <QRectF>
#include <QRegion>

class QPainter;

namespace tarvo::anim {

class Artboard;

// Draws an artboard scaled to fit a target rectangle (aspect kept, centred). The static frame
// and the disc (over the part of the rim it turns in) are drawn once per size into cached
// images; a frame turns the disc picture, clipped to its circle, and draws the few moving parts
// over it. A view can draw the disc's circle apart from the rest (see Parts), so a turning disc
// repaints nothing outside its circle.
class ArtboardRenderer {
public:
    enum Part {
        Surround = 1, // the frame, the lamps, and the pointer and band where they lie outside the disc
        Disc = 2,     // the turning disc with its highlight and ball, the pointer and band over it
        All = Surround | Disc,
    };
    // How the disc is turned: smoothly; with the nearest pixel while the motion blurs it; at half
    // resolution while its rim streaks past faster than the eye can follow.
    enum class Filter { Smooth, Fast, Coarse };

    void render(QPainter &painter, const Artboard &artboard, const QRectF &target);
    // `region`: where the painter's clip lets the Disc part through (a paint event's region, in
    // the painter's coordinates). Given one, the disc is turned into a strip of rows at a time
    // under a rectangular clip and the strip copied, not drawn as a transformed texture under
    // the round clip.
    void render(QPainter &painter, const ArtboardDesc &desc, const Pose &pose, const QRectF &target,
                int parts = All, Filter filter = Filter::Smooth, const QRegion &region = QRegion());

    // The part of `target` the artboard takes when scaled to fit.
    static QRectF fitRect(const QSizeF &artboard, const QRectF &target);
    // The square around the disc's circle: inside the circle, Disc paints every pixel.
    static QRectF discBounds(const ArtboardDesc &desc, const QRectF &target);
    // What the lamps and the band cover.
    static QRectF lampsBounds(const ArtboardDesc &desc, const QRectF &target);
    static QRectF bandBounds(const ArtboardDesc &desc, const QRectF &target);

private:
    void prepare(const ArtboardDesc &desc, double scale, double dpr);
    // The disc turned about `centre` (logical) into `region`; false where the
    // painter's transform or pixel ratio does not map logical pixels onto whole device pixels.
    bool turnDisc(QPainter &painter, QPointF centre, double rotation, const QRegion &region, Filter filter);
    // Each pixel of `half` twice across and down into `pixels` of `strip`.
    static void doublePixels(QImage &strip, const QRect &pixels, const QImage &half);
    static void turnInto(QImage &strip, const QRect &pixels, const QImage &disc, QPointF at, double rotation,
                         double scale, bool smooth);

    const ArtboardDesc *cachedFor_ = nullptr;
    double cachedScale_ = 0;
    double cachedDpr_ = 0;
    QImage frame_; // background and rim, artboard-sized
    QImage disc_;  // opaque: pockets and labels at rotation 0 over the rim around them
    QImage coarseDisc_;  // the disc at half size, made when first needed
    QImage strip_;       // a band of rows of the turned disc on its way to the painter
    QImage coarseStrip_; // the band at half size
};

} // namespace tarvo::anim
