/*
 * A full-window overlay that takes ownership of a panel and animates it in over a dimming barrier.
 * The constructor centres the panel, renders it once into a transparent snapshot, hides it and
 * starts the animation. While the animation runs, paintEvent draws the scaled or faded snapshot.
 * finishOpening then drops the snapshot and shows the live panel. A barrier click, Escape, or
 * dismissModalOf all end in dismiss, which emits dismissed once and closes; WA_DeleteOnClose then
 * deletes the modal along with its child panel.
 */
#include "session/ui/reportmodal.h"

#include "session/ui/reportstyle.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace tarvo {

namespace {
// OutElastic with period 0.4 overshoots past 1 before settling, so the panel briefly draws larger
// than its real size.
QEasingCurve elasticOut()
{
    QEasingCurve curve(QEasingCurve::OutElastic);
    curve.setAmplitude(1.0);
    curve.setPeriod(0.4);
    return curve;
}
} // namespace

ReportModal *ReportModal::open(QWidget *context, const QString &barrierLabel, QWidget *panel,
                               Transition transition, std::chrono::milliseconds duration)
{
    // The barrier covers the top-level window, not just `context`.
    QWidget *window = context->window();
    return new ReportModal(window, barrierLabel, panel, transition, duration);
}

ReportModal::ReportModal(QWidget *window, const QString &barrierLabel, QWidget *panel, Transition transition,
                         std::chrono::milliseconds duration)
    : QWidget(window), panel_(panel), transition_(transition), animation_(new QVariantAnimation(this))
{
    setAccessibleName(barrierLabel);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(window->rect());
    // Lets eventFilter follow the window's resizes; dismiss removes the filter again.
    window->installEventFilter(this);

    // The panel must already have its final size here, because centrePanel and the snapshot both
    // use its current size.
    panel_->setParent(this);
    centrePanel();
    raise();
    show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // settle scroll areas before drawing
    // Rendered onto transparency so the rounded corners stay see-through while it scales.
    const qreal dpr = devicePixelRatioF();
    // The pixmap is sized in device pixels: a 400x300 panel at ratio 2 gives an 800x600 pixmap
    // drawn at 400x300.
    snapshot_ = QPixmap(panel_->size() * dpr);
    snapshot_.setDevicePixelRatio(dpr);
    snapshot_.fill(Qt::transparent);
    panel_->render(&snapshot_, QPoint(), QRegion(), QWidget::DrawChildren);
    // Only the snapshot is visible while opening; finishOpening shows the panel again.
    panel_->hide();

    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(int(duration.count()));
    // Every step repaints the whole widget because the barrier's alpha changes too.
    connect(animation_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(animation_, &QVariantAnimation::finished, this, &ReportModal::finishOpening);

    setFocus(Qt::PopupFocusReason);
    animation_->start();
}

bool ReportModal::isOpening() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

void ReportModal::centrePanel()
{
    const QSize size = panel_->size();
    // Integer halving: a 1000-wide window and a 400-wide panel give x = 300.
    panel_->move((width() - size.width()) / 2, (height() - size.height()) / 2);
}

void ReportModal::finishOpening()
{
    snapshot_ = QPixmap();
    panel_->show();
    panel_->setFocus();
    update();
}

void ReportModal::dismiss()
{
    // Guards against a second trigger, such as Escape followed by the panel's button, emitting
    // dismissed twice.
    if (dismissed_)
        return;
    dismissed_ = true;
    animation_->stop();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    // Emitted before close(), so receivers still see a live modal and panel.
    Q_EMIT dismissed();
    close();
}

void ReportModal::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The barrier fades in with t; if kBarrier's alpha is 0.6, then at t = 0.5 it is drawn at 0.3.
    const double t = isOpening() ? animation_->currentValue().toDouble() : 1.0;
    QColor barrier = reportstyle::kBarrier;
    barrier.setAlphaF(float(barrier.alphaF() * t));
    p.fillRect(rect(), barrier);
    // Once opening ends, the live panel paints itself and only the barrier is drawn here.
    if (!isOpening() || snapshot_.isNull())
        return;

    const QRectF target = panel_->geometry();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (transition_ == Transition::ElasticScale) {
        const double scale = elasticOut().valueForProgress(t);
        // Translating to the centre, scaling, then translating back makes the snapshot grow about
        // its middle.
        p.translate(target.center());
        p.scale(scale, scale);
        p.translate(-target.center());
    } else {
        p.setOpacity(QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t));
    }
    p.drawPixmap(target.topLeft(), snapshot_);
}

void ReportModal::mousePressEvent(QMouseEvent *event)
{
    // Remembers whether the press began outside the panel, so a drag from the panel out onto the
    // barrier does not dismiss.
    pressedOnBarrier_ = !panel_->geometry().contains(event->position().toPoint());
    event->accept();
}

void ReportModal::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (pressedOnBarrier_ && !panel_->geometry().contains(event->position().toPoint()))
        dismiss();
    pressedOnBarrier_ = false;
}

void ReportModal::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    // Keys never reach the screen beneath.
    event->accept();
}

bool ReportModal::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the overlay window-sized and the panel centred; returning the base result lets the
    // window still handle its resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        centrePanel();
    }
    return QWidget::eventFilter(watched, event);
}

void dismissModalOf(QWidget *widget)
{
    // Walks up from `widget` and dismisses the nearest ReportModal ancestor; does nothing when
    // there is none.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *modal = qobject_cast<ReportModal *>(w)) {
            modal->dismiss();
            return;
        }
    }
}

} // namespace tarvo
