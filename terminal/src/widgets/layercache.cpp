#include "widgets/layercache.h"

#include <QPainter>
#include <QWidget>

namespace tarvo {

LayerCache::LayerCache(Paint paint, Fill fill) : paint_(std::move(paint)), fill_(fill) {}

const QPixmap &LayerCache::pixmap(const QSize &size, qreal dpr)
{
    const QSize device = (QSizeF(size) * dpr).toSize();
    if (valid_ && pixmap_.size() == device && pixmap_.devicePixelRatio() == dpr)
        return pixmap_;
    if (pixmap_.size() != device)
        pixmap_ = QPixmap(device);
    pixmap_.setDevicePixelRatio(dpr);
    // An opaque layer stays without alpha channel, which makes its blits plain copies.
    pixmap_.fill(fill_ == Fill::Opaque ? Qt::black : Qt::transparent);
    if (!size.isEmpty()) {
        QPainter painter(&pixmap_);
        paint_(painter, size);
    }
    valid_ = true;
    ++paints_;
    return pixmap_;
}

QImage LayerCache::paintImage(const QSize &size, qreal dpr) const
{
    // The formats a raster pixmap takes with these fills.
    QImage image((QSizeF(size) * dpr).toSize(),
                 fill_ == Fill::Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(fill_ == Fill::Opaque ? Qt::black : Qt::transparent);
    if (!size.isEmpty()) {
        QPainter painter(&image);
        paint_(painter, size);
    }
    return image;
}

const QPixmap &LayerCache::pixmap(const QWidget *widget) { return pixmap(widget->size(), widget->devicePixelRatioF()); }

void LayerCache::draw(QPainter &painter, const QWidget *widget, const QRegion &region, QPoint origin, qreal opacity)
{
    if (opacity <= 0)
        return;
    const QPixmap &layer = pixmap(widget);
    const qreal before = painter.opacity();
    painter.setOpacity(before * opacity);
    blitRegion(painter, layer, region, origin);
    painter.setOpacity(before);
}

void blitRegion(QPainter &painter, const QPixmap &source, const QRegion &region, QPoint origin)
{
    const qreal dpr = source.devicePixelRatio();
    const QRect bounds(origin, (QSizeF(source.size()) / dpr).toSize());
    const bool clipEach = region.rectCount() > 1;
    if (clipEach)
        painter.save();
    for (const QRect &rect : region) {
        const QRect part = rect & bounds;
        if (part.isEmpty())
            continue;
        if (clipEach)
            painter.setClipRect(part);
        const QRectF from(QPointF(part.topLeft() - origin) * dpr, QSizeF(part.size()) * dpr);
        painter.drawPixmap(QRectF(part), source, from);
    }
    if (clipEach)
        painter.restore();
}

} // namespace tarvo
