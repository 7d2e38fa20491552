#pragma once

#include <QImage>
#include <QRectF>
#include <QRegion>

#include <utility>
#include <vector>

namespace tarvo {

// Where a mostly transparent picture (a glow, a logo) shows anything: per row of the picture,
// the first and the past-last column whose alpha is not 0 (equal when the row is empty).
using RowExtents = std::vector<std::pair<int, int>>;
RowExtents rowExtents(const QImage &image);

// The region a picture with `rows` covers when drawn into `placed` (logical coordinates): one
// rectangle per band of `bandRows` rows of a grid fixed to the widget, a pixel wider each side.
// Footprints on one grid join band by band, so the union of where a mover was and is stays a
// few dozen rectangles.
QRegion bandFootprint(const RowExtents &rows, const QRectF &placed, int imageWidth, int bandRows = 24);

} // namespace tarvo
