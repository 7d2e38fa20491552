#pragma once

#include "widgets/footprint.h"

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QRegion>

#include <vector>

class QPainter;

namespace tarvo {

// The lobby's faded, pulsing logo that travels behind the cards. Scaling half a window's worth
// of picture smoothly every frame was most of the lobby's cost, and so was scaling it again at
// every step of the pulse. So the picture is scaled smoothly and faded once per level (levels
// kLevelStep apart, kept while the page shows: the pulse spans a few) and a frame draws the
// nearest level with the rest of the scale (under 1 %) unfiltered: no pixel lands more than half a
// pixel from where smooth scaling puts it. Only the rows the picture covers are repainted
// (footprint bands on a fixed grid, so two placements join band by band), not its rectangle.
class TravellingLogo {
public:
    static constexpr double kLevelStep = 1.02;
    static constexpr int kBandRows = 24;

    // `picture` is copied, cropped to what shows; the caller need not keep it.
    TravellingLogo(const QImage &picture, double opacity);

    bool isNull() const { return source_.isNull(); }
    QSize size() const { return size_; }

    // Where the picture covers the widget when the whole picture is drawn into `target`
    // (logical coordinates): one rectangle per band of kBandRows rows.
    QRegion footprint(const QRectF &target, qreal dpr);
    // Draws the picture into `target`, only inside `region`.
    void draw(QPainter &painter, const QRectF &target, const QRegion &region, qreal dpr);
    // Frees the levels (a covered page); they are made again when drawn.
    void release() { levels_.clear(); }

    // Levels scaled so far (tests and benchmarks).
    int levelsMade() const { return levelsMade_; }

private:
    struct Level {
        int index = 0;
        qreal dpr = 0;
        double scale = 0;  // device pixels per source pixel
        QPixmap pixmap;    // the cropped picture at that scale, faded
        RowExtents rows;
    };
    struct Placement {
        QRectF crop;   // where the level's pixmap lands, logical, on whole device pixels
        QRectF from;   // the part of the level's pixmap drawn there, in its pixels
        double rest;   // the scale left over, applied unfiltered
        const Level *level;
    };

    Placement place(const QRectF &target, qreal dpr);
    const Level &level(double scale, qreal dpr);

    QImage source_; // cropped to the covered part
    QPoint cropOrigin_;
    QSize size_;    // the whole picture's
    double opacity_;
    std::vector<Level> levels_;
    int levelsMade_ = 0;
};

} // namespace tarvo
