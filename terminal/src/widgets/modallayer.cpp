/*
 * Builds a modal layer that covers its host and holds one centred panel. The constructor takes the
 * panel as a child and centres it. It then either shows the panel at once, or renders it into a
 * pixmap, hides it and starts a 0..1 animation. paintEvent dims the barrier by the animation value
 * and draws that pixmap scaled or faded, and finishOpening then frees the pixmap and shows the
 * live panel. The mouse and key handlers close the layer through dismiss(), and the event filter
 * keeps it sized to the host.
 */
#include "widgets/modallayer.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace tarvo {

namespace {
// Amplitude 1 and period 0.4 make the scale swing past 1 and settle at exactly 1 when progress
// reaches 1.
QEasingCurve elasticOut()
{
    QEasingCurve curve(QEasingCurve::OutElastic);
    curve.setAmplitude(1.0);
    curve.setPeriod(0.4);
    return curve;
}
} // namespace

// The layer is parented to the host and has WA_DeleteOnClose, so the close() in dismiss() deletes
// it.
ModalLayer *ModalLayer::open(QWidget *host, QWidget *panel, const Style &style)
{
    return new ModalLayer(host, panel, style);
}

ModalLayer *ModalLayer::of(QWidget *widget)
{
    // The walk starts at the widget itself, so a layer finds itself. It returns null when no
    // ancestor is a layer.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *layer = qobject_cast<ModalLayer *>(w))
            return layer;
    }
    return nullptr;
}

ModalLayer::ModalLayer(QWidget *host, QWidget *panel, const Style &style)
    : QWidget(host), panel_(panel), style_(style), animation_(new QVariantAnimation(this))
{
    setAccessibleName(style_.barrierLabel);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(host->rect());
    // Host resizes reach eventFilter, which keeps the layer covering the whole host.
    host->installEventFilter(this);

    // As a child, the panel is deleted with the layer. Its own resizes re-centre it through the
    // filter.
    panel_->setParent(this);
    panel_->installEventFilter(this);
    centrePanel();
    raise();
    show();
    // With no transition, no snapshot or animation connections are made, and isOpening() stays
    // false.
    if (style_.transition == Transition::None) {
        finishOpening();
        return;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // settle scroll areas before drawing
    // Rendered onto transparency so the rounded corners stay see-through while it scales.
    const qreal dpr = devicePixelRatioF();
    // The pixel size is the panel size times the device pixel ratio: a 300×200 panel at ratio 2
    // gives 600×400 pixels.
    snapshot_ = QPixmap(panel_->size() * dpr);
    snapshot_.setDevicePixelRatio(dpr);
    snapshot_.fill(Qt::transparent);
    panel_->render(&snapshot_, QPoint(), QRegion(), QWidget::DrawChildren);
    // While the animation runs, only the transformed snapshot is visible.
    panel_->hide();

    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(int(style_.duration.count()));
    connect(animation_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(animation_, &QVariantAnimation::finished, this, &ModalLayer::finishOpening);

    // The layer holds focus while the panel is hidden, so Escape reaches keyPressEvent during
    // opening.
    setFocus(Qt::PopupFocusReason);
    animation_->start();
}

bool ModalLayer::isOpening() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

void ModalLayer::centrePanel()
{
    const QSize size = panel_->size();
    // The vertical offset is pinned at 0, so a tall panel keeps its top visible. For a 400-high
    // layer and a 500-high panel, -50 becomes 0.
    panel_->move((width() - size.width()) / 2, qMax(0, (height() - size.height()) / 2));
}

void ModalLayer::finishOpening()
{
    snapshot_ = QPixmap();
    panel_->show();
    panel_->setFocus();
    update();
}

void ModalLayer::dismiss()
{
    // Later Escapes, taps or dismissModalOf calls emit nothing more.
    if (dismissed_)
        return;
    dismissed_ = true;
    // Stopping keeps finished, and with it finishOpening, from firing on a closing layer.
    animation_->stop();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    // The signal is sent before close(), while the layer and its panel still exist.
    Q_EMIT dismissed();
    close();
}

void ModalLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The barrier's alpha scales with t. An alpha of 0.6 at t = 0.5 paints at 0.3.
    const double t = isOpening() ? animation_->currentValue().toDouble() : 1.0;
    QColor barrier = style_.barrier;
    barrier.setAlphaF(float(barrier.alphaF() * t));
    p.fillRect(rect(), barrier);
    // Once the layer is open, the live panel paints itself as a child.
    if (!isOpening() || snapshot_.isNull())
        return;

    const QRectF target = panel_->geometry();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (style_.transition == Transition::ElasticScale) {
        const double scale = elasticOut().valueForProgress(t);
        // Scaling about the panel's centre makes the snapshot grow from its middle, not from its
        // top-left corner.
        p.translate(target.center());
        p.scale(scale, scale);
        p.translate(-target.center());
    } else {
        p.setOpacity(QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t));
    }
    p.drawPixmap(target.topLeft(), snapshot_);
}

void ModalLayer::mousePressEvent(QMouseEvent *event)
{
    // The press is accepted either way, so it never reaches the widgets beneath.
    pressedOnBarrier_ =
        style_.tapOutsideCloses && !held_ && !panel_->geometry().contains(event->position().toPoint());
    event->accept();
}

void ModalLayer::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Both press and release must fall outside the panel, so a drag that starts in the panel and
    // ends on the barrier does not close the layer.
    if (pressedOnBarrier_ && !held_ && !panel_->geometry().contains(event->position().toPoint()))
        dismiss();
    pressedOnBarrier_ = false;
}

void ModalLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (!held_)
            dismiss();
        return;
    }
    // Keys never reach the screen beneath.
    event->accept();
}

bool ModalLayer::eventFilter(QObject *watched, QEvent *event)
{
    // Host resizes refit the layer and re-centre the panel, and panel resizes re-centre it. The
    // event is always passed on.
    if (event->type() == QEvent::Resize) {
        if (watched == parentWidget()) {
            setGeometry(parentWidget()->rect());
            centrePanel();
        } else if (watched == panel_) {
            centrePanel();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void dismissModalOf(QWidget *widget)
{
    // Does nothing for a widget outside any layer.
    if (ModalLayer *layer = ModalLayer::of(widget))
        layer->dismiss();
}

} // namespace tarvo
