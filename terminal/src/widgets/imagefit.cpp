/*
 * Works out which part of a picture is drawn and where it lands for each fit mode, and finds the
 * bounding box of a picture's visible pixels. fitImage works on sizes only: each mode picks a
 * source size within the picture and a target size within the box, then centres both. Any cropping
 * or letter-boxing is therefore split evenly between opposite sides.
 */
#include "widgets/imagefit.h"

#include <QImage>

#include <algorithm>

namespace tarvo {

namespace {

QRectF centred(const QSizeF &size, const QRectF &within)
{
    return QRectF(within.center().x() - size.width() / 2, within.center().y() - size.height() / 2,
                  size.width(), size.height());
}

} // namespace

FittedRects fitImage(ImageFit fit, const QSizeF &image, const QRectF &box)
{
    // An empty size would divide by zero in the aspect ratios below.
    if (image.isEmpty() || box.isEmpty())
        return {};
    const QSizeF out = box.size();
    const double outAspect = out.width() / out.height();
    const double inAspect = image.width() / image.height();
    QSizeF source = image;
    QSizeF target = out;
    switch (fit) {
    case ImageFit::Fill:
        break;
    case ImageFit::Contain:
        target = image.scaled(out, Qt::KeepAspectRatio);
        break;
    case ImageFit::Cover:
        // Cover fills the whole box and crops the picture to the box's aspect. A 400 by 300
        // picture in a 200 by 200 box has inAspect 1.33, above outAspect 1, so the source is 300
        // by 300 and each side loses 50 pixels.
        source = outAspect > inAspect ? QSizeF(image.width(), image.width() / outAspect)
                                      : QSizeF(image.height() * outAspect, image.height());
        break;
    case ImageFit::FitWidth:
        // When the box is wider in aspect than the picture, FitWidth crops the picture vertically,
        // as Cover does. Otherwise the target keeps the picture's aspect at full width and is
        // letter-boxed: 400 by 300 into 200 by 200 lands as 200 by 150.
        if (outAspect > inAspect)
            source = QSizeF(image.width(), image.width() / outAspect);
        else
            target = QSizeF(out.width(), image.height() * out.width() / image.width());
        break;
    case ImageFit::FitHeight:
        // FitHeight mirrors FitWidth. A wider box letter-boxes the picture horizontally; a taller
        // box crops it to the box's aspect.
        if (outAspect > inAspect)
            target = QSizeF(image.width() * out.height() / image.height(), out.height());
        else
            source = QSizeF(image.height() * outAspect, image.height());
        break;
    case ImageFit::None:
        // None draws at 1:1, cropping each axis to the smaller of picture and box.
        source = QSizeF(std::min(image.width(), out.width()), std::min(image.height(), out.height()));
        target = source;
        break;
    case ImageFit::ScaleDown:
        target = image.scaled(out, Qt::KeepAspectRatio);
        // A Contain result wider than the picture would enlarge it, so the natural size is used
        // instead. Comparing the width alone is enough because Contain keeps the aspect ratio.
        if (target.width() > image.width())
            target = image;
        break;
    }
    // The source is centred within the picture's own rectangle at (0, 0), and the target within
    // the box.
    return {centred(source, QRectF(QPointF(0, 0), image)), centred(target, box)};
}

QRect opaqueBounds(const QImage &picture, int minAlpha)
{
    // The picture is converted so that every scan line can be read as QRgb with its alpha.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) < minAlpha)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // right stays -1 when no pixel reaches minAlpha. The two-point QRect is inclusive, so a single
    // pixel at (3, 4) gives a 1 by 1 rectangle.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace tarvo
