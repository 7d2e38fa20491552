/*
 * Turns a picture's alpha into a coarse repaint region. rowExtents scans each row once for its
 * first and past-last visible column. bandFootprint scales those spans into the placed rectangle
 * and merges them per horizontal band of a grid fixed to the widget. The extents depend only on
 * the picture, so they can be kept while its placement changes.
 */
#include "widgets/footprint.h"

#include <cmath>

namespace tarvo {

RowExtents rowExtents(const QImage &image)
{
    // Scan lines are read as 32-bit QRgb, so other formats are converted first. Both ARGB32 forms
    // keep alpha in the same place, so they are used as they are.
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    RowExtents rows(size_t(argb.height()), {0, 0});
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        // Trims transparent pixels from both ends. An all-transparent row of width w ends as {w,
        // w}, with first equal to last.
        int first = 0, last = argb.width();
        while (first < last && qAlpha(row[first]) == 0)
            ++first;
        while (last > first && qAlpha(row[last - 1]) == 0)
            --last;
        rows[size_t(y)] = {first, last};
    }
    return rows;
}

QRegion bandFootprint(const RowExtents &rows, const QRectF &placed, int imageWidth, int bandRows)
{
    if (rows.empty() || placed.isEmpty() || imageWidth <= 0)
        return {};
    const double perRow = placed.height() / double(rows.size());
    const double perColumn = placed.width() / double(imageWidth);
    // Bands are counted from the grid's origin, not from placed.top(), so footprints on the same
    // grid share band edges. With bandRows 24, a top of 50 gives firstBand 2.
    const int firstBand = int(std::floor(placed.top() / bandRows));
    // Holds one slot per band the height can touch, plus two for a top and bottom that fall
    // mid-band. The pair {1e9, -1e9} marks a band that no row reached.
    std::vector<std::pair<double, double>> extents(size_t(std::ceil(placed.height() / bandRows)) + 2, {1e9, -1e9});
    for (size_t y = 0; y < rows.size(); ++y) {
        if (rows[y].first >= rows[y].second)
            continue;
        const double top = placed.top() + double(y) * perRow;
        const double left = placed.left() + rows[y].first * perColumn;
        const double right = placed.left() + rows[y].second * perColumn;
        // A picture row covers [top, top + perRow) on screen and may cross several bands. last is
        // clamped to the final slot.
        const int last = qMin(int(extents.size()) - 1, int(std::floor((top + perRow) / bandRows)) - firstBand);
        for (int band = int(std::floor(top / bandRows)) - firstBand; band <= last; ++band) {
            auto &[l, r] = extents[size_t(band)];
            l = qMin(l, left);
            r = qMax(r, right);
        }
    }
    std::vector<QRect> bands;
    bands.reserve(extents.size());
    for (size_t i = 0; i < extents.size(); ++i) {
        if (extents[i].first > extents[i].second)
            continue;
        const int top = (firstBand + int(i)) * bandRows;
        // floor and ceil round the fractional columns outward, and the extra pixel on each side
        // widens the band.
        bands.emplace_back(QPoint(int(std::floor(extents[i].first)) - 1, top),
                           QPoint(int(std::ceil(extents[i].second)) + 1, top + bandRows - 1));
    }
    QRegion region;
    // Builds the region in one call from the band rectangles, which come one per band, top to
    // bottom, and do not overlap.
    region.setRects(bands.data(), int(bands.size()));
    return region;
}

} // namespace tarvo
