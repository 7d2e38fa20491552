#include "widgets/imagefit.h"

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
        source = outAspect > inAspect ? QSizeF(image.width(), image.width() / outAspect)
                                      : QSizeF(image.height() * outAspect, image.height());
        break;
    case ImageFit::FitWidth:
        if (outAspect > inAspect)
            source = QSizeF(image.width(), image.width() / outAspect);
        else
            target = QSizeF(out.width(), image.height() * out.width() / image.width());
        break;
    case ImageFit::FitHeight:
        if (outAspect > inAspect)
            target = QSizeF(image.width() * out.height() / image.height(), out.height());
        else
            source = QSizeF(image.height() * outAspect, image.height());
        break;
    case ImageFit::None:
        source = QSizeF(std::min(image.width(), out.width()), std::min(image.height(), out.height()));
        target = source;
        break;
    case ImageFit::ScaleDown:
        target = image.scaled(out, Qt::KeepAspectRatio);
        if (target.width() > image.width())
            target = image;
        break;
    }
    return {centred(source, QRectF(QPointF(0, 0), image)), centred(target, box)};
}

} // namespace tarvo
