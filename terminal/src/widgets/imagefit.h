#pragma once

#include <QRectF>
#include <QSizeF>

class QImage;

namespace tarvo {

// How a picture fills its box; the picture is always centred in the box.
enum class ImageFit {
    Fill,      // stretched to the box, aspect ratio ignored
    Contain,   // as large as possible inside the box
    Cover,     // covers the box, the overflow is cut off
    FitWidth,  // full box width, cut or letter-boxed vertically
    FitHeight, // full box height, cut or letter-boxed horizontally
    None,      // natural size, cut to the box
    ScaleDown, // like Contain, but never larger than the natural size
};

struct FittedRects {
    QRectF source; // part of the picture, in picture pixels
    QRectF target; // where it lands, inside the box
};

// Empty rects when either size is empty.
FittedRects fitImage(ImageFit fit, const QSizeF &image, const QRectF &box);

// The smallest rectangle holding every pixel of `image` with an alpha of at least `minAlpha`;
// empty when there is none.
QRect opaqueBounds(const QImage &image, int minAlpha);

} // namespace tarvo
