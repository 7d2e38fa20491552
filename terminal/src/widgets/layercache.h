#pragma once

#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QSize>

#include <QPointer>

#include <functional>
#include <memory>

class QObject;
class QPainter;
class QWidget;

namespace tarvo {

// A static layer (a background, a card, a panel, a table picture) drawn once into a pixmap at
// the target's logical size and device pixel ratio, and drawn again only after invalidate() or
// when the size or ratio changes. A frame blits the parts it needs, at an opacity if the layer
// fades: never paint a fading group piece by piece or through a graphics effect.
// A layer drawn for a widget is freed while the page that holds the widget is covered in a page
// stack (a QStackedWidget such as the navigator), and painted again when it is drawn next.
class LayerCache {
public:
    // Paints the layer in logical coordinates onto a cleared (transparent) pixmap of `size`.
    using Paint = std::function<void(QPainter &painter, const QSize &size)>;
    enum class Fill { Transparent, Opaque };

    explicit LayerCache(Paint paint, Fill fill = Fill::Transparent);
    ~LayerCache();
    LayerCache(const LayerCache &) = delete;
    LayerCache &operator=(const LayerCache &) = delete;

    void invalidate() { valid_ = false; }
    // Frees the pixmap (a page covered by another): the next draw paints it again.
    void release()
    {
        pixmap_ = QPixmap();
        valid_ = false;
    }
    // Invalidates when `key` differs from the last one: a hash of what the look depends on
    // (text, hover and press state, ...), set before drawing.
    void setKey(size_t key)
    {
        if (key != key_)
            valid_ = false;
        key_ = key;
    }
    bool isValid() const { return valid_; }
    // A picture of the layer painted ahead (paintImage on a worker): used while its size and
    // ratio are the ones asked for, else the layer is painted again.
    void adopt(const QImage &picture)
    {
        pixmap_ = QPixmap::fromImage(picture);
        valid_ = !pixmap_.isNull();
    }
    // What pixmap() paints, into an image; safe on any thread.
    QImage paintImage(const QSize &size, qreal dpr) const;
    // The layer for `size` at `dpr`, painted first when out of date.
    const QPixmap &pixmap(const QSize &size, qreal dpr);
    const QPixmap &pixmap(const QWidget *widget);

    // Draws the layer with its top-left at `origin` (logical), only inside `region` (in the
    // painter's coordinates, e.g. the paint event's region), at `opacity`.
    void draw(QPainter &painter, const QWidget *widget, const QRegion &region, QPoint origin = {}, qreal opacity = 1.0);

    // How often the layer has been painted (tests and benchmarks).
    int paints() const { return paints_; }

private:
    void watch(const QWidget *widget);

    Paint paint_;
    Fill fill_;
    QPixmap pixmap_;
    bool valid_ = false;
    size_t key_ = 0;
    int paints_ = 0;
    std::unique_ptr<QObject> coverWatch_; // on the widget last drawn for
    QPointer<const QWidget> watched_;
};

// Blits the part of `source` (a pixmap with its device pixel ratio set) under each rectangle of
// `region`, with its top-left at `origin`: one plain copy per rectangle, no clip path.
void blitRegion(QPainter &painter, const QPixmap &source, const QRegion &region, QPoint origin = {});

} // namespace tarvo
