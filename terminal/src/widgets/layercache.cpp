/*
 * Implements LayerCache and blitRegion. A LayerCache is a pixmap painted by a supplied function
 * and kept until it is invalidated, resized or released; blitRegion copies such a pixmap to a
 * painter one rectangle at a time. Drawing for a widget installs a filter on that widget, which
 * releases the pixmap when the widget is hidden on a page that a QStackedWidget no longer shows,
 * so the next pixmap() paints it again. paintImage paints the same content into an image, which
 * adopt() can take in.
 */
#include "widgets/layercache.h"

#include <QEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QWidget>

namespace tarvo {

namespace {

// Whether `widget` lies on a page that a page stack has hidden (covered by another page).
bool onCoveredPage(const QWidget *widget)
{
    // Walks up to the ancestor that is a direct child of a QStackedWidget, which is a page of that
    // stack, and reports whether that page is hidden. A widget outside any stack is never on a
    // covered page.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QStackedWidget *>(w->parentWidget()))
            return w->isHidden();
    }
    return false;
}

class CoverWatch : public QObject {
public:
    explicit CoverWatch(LayerCache &layer) : layer_(layer) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only non-spontaneous hides count, such as those from hide() or a stack switching pages.
        // Hides that come from the window system do not release the pixmap.
        if (event->type() == QEvent::Hide && !event->spontaneous() &&
            onCoveredPage(static_cast<QWidget *>(watched)))
            layer_.release();
        // The filter never consumes an event.
        return false;
    }

private:
    LayerCache &layer_;
};

} // namespace

LayerCache::LayerCache(Paint paint, Fill fill) : paint_(std::move(paint)), fill_(fill) {}

LayerCache::~LayerCache() = default;

void LayerCache::watch(const QWidget *widget)
{
    // The filter is already on this widget.
    if (watched_ == widget)
        return;
    if (!coverWatch_)
        coverWatch_ = std::make_unique<CoverWatch>(*this);
    // The filter moves from the previously watched widget to the new one.
    if (watched_)
        const_cast<QWidget *>(watched_.data())->removeEventFilter(coverWatch_.get());
    const_cast<QWidget *>(widget)->installEventFilter(coverWatch_.get());
    watched_ = widget;
}

const QPixmap &LayerCache::pixmap(const QSize &size, qreal dpr)
{
    // Works in device pixels: a 100 by 50 size at dpr 1.5 needs a 150 by 75 pixmap.
    const QSize device = (QSizeF(size) * dpr).toSize();
    // The pixmap is reused only while it is valid and matches both the pixel size and the ratio. A
    // change of ratio at the same pixel size still repaints it.
    if (valid_ && pixmap_.size() == device && pixmap_.devicePixelRatio() == dpr)
        return pixmap_;
    // A pixmap of the right size is cleared and reused rather than reallocated.
    if (pixmap_.size() != device)
        pixmap_ = QPixmap(device);
    pixmap_.setDevicePixelRatio(dpr);
    // An opaque layer stays without alpha channel, which makes its blits plain copies.
    pixmap_.fill(fill_ == Fill::Opaque ? Qt::black : Qt::transparent);
    // An empty size still yields a valid, cleared pixmap, without calling paint_.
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
    // The image is cleared the same way pixmap() clears, so both give the same picture.
    image.fill(fill_ == Fill::Opaque ? Qt::black : Qt::transparent);
    if (!size.isEmpty()) {
        QPainter painter(&image);
        paint_(painter, size);
    }
    return image;
}

const QPixmap &LayerCache::pixmap(const QWidget *widget)
{
    watch(widget);
    // Uses the widget's logical size and its fractional device pixel ratio.
    return pixmap(widget->size(), widget->devicePixelRatioF());
}

void LayerCache::draw(QPainter &painter, const QWidget *widget, const QRegion &region, QPoint origin, qreal opacity)
{
    // Zero or negative opacity draws nothing, and the layer is neither painted nor watched.
    if (opacity <= 0)
        return;
    const QPixmap &layer = pixmap(widget);
    // Multiplies into the painter's current opacity and then restores it, so a layer at 0.5 under
    // a painter at 0.5 draws at 0.25.
    const qreal before = painter.opacity();
    painter.setOpacity(before * opacity);
    blitRegion(painter, layer, region, origin);
    painter.setOpacity(before);
}

void blitRegion(QPainter &painter, const QPixmap &source, const QRegion &region, QPoint origin)
{
    const qreal dpr = source.devicePixelRatio();
    // bounds is the layer in logical units, placed at origin. Parts of the region outside it are
    // skipped.
    const QRect bounds(origin, (QSizeF(source.size()) / dpr).toSize());
    // A clip is set only when the region has several rectangles, and the painter is saved and
    // restored around the loop.
    const bool clipEach = region.rectCount() > 1;
    if (clipEach)
        painter.save();
    for (const QRect &rect : region) {
        const QRect part = rect & bounds;
        if (part.isEmpty())
            continue;
        if (clipEach)
            painter.setClipRect(part);
        // The source rectangle is in device pixels: part (10, 20, 30, 40) at origin (0, 0) and dpr
        // 2 reads (20, 40, 60, 80) from the pixmap.
        const QRectF from(QPointF(part.topLeft() - origin) * dpr, QSizeF(part.size()) * dpr);
        painter.drawPixmap(QRectF(part), source, from);
    }
    if (clipEach)
        painter.restore();
}

} // namespace tarvo
