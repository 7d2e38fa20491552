/*
 * Implements the lobby's small drawn controls: a picture button on a disc, a spinner driven by a
 * looping animation that repaints its owner, a button that hosts such a spinner for its subclasses
 * to paint, and a bottom message bar that hides itself on a single-shot timer.
 */
#include "lobby/ui/controls.h"

#include "widgets/blinkingimage.h"
#include "widgets/fonts.h"
#include "widgets/scale.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tarvo {

ImageButton::ImageButton(const QString &assetPath, QWidget *parent)
    : QAbstractButton(parent), pixmap_(loadAssetPixmap(assetPath))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ImageButton::setImageSide(double side)
{
    imageSide_ = side;
    // The disc is 1.64 times the picture: a side of 25 gives a 41-pixel square.
    const int d = qRound(side * 1.64);
    setFixedSize(d, d);
}

void ImageButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacity_ ? opacity_() : 1.0);
    // Inset by one pixel so the 1.2-wide outline is not clipped at the edges; pressing brightens
    // the outline and darkens the disc.
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor(255, 255, 255, isDown() ? 90 : 46), 1.2));
    p.setBrush(QColor(0, 0, 0, isDown() ? 170 : 128));
    p.drawEllipse(disc);
    if (!pixmap_.isNull()) {
        const QRectF box(disc.center().x() - imageSide_ / 2, disc.center().y() - imageSide_ / 2, imageSide_, imageSide_);
        p.drawPixmap(box, pixmap_, QRectF(pixmap_.rect()));
    }
}

Spinner::Spinner(QWidget *owner) : turn_(new QVariantAnimation(owner))
{
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(900);
    // A loop count of -1 repeats forever: one full turn every 900 ms, each step repainting the
    // owner.
    turn_->setLoopCount(-1);
    QObject::connect(turn_, &QVariantAnimation::valueChanged, owner, [owner] { owner->update(); });
}

void Spinner::setRunning(bool running)
{
    // Starting only when not already running keeps a repeated setRunning(true) from restarting the
    // turn at 0.
    if (running && turn_->state() != QAbstractAnimation::Running)
        turn_->start();
    else if (!running)
        turn_->stop();
}

bool Spinner::isRunning() const { return turn_->state() == QAbstractAnimation::Running; }

void Spinner::paint(QPainter &painter, const QRectF &box, const QColor &colour) const
{
    const double angle = turn_->currentValue().toDouble();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the box, at least 2; the arc is inset by half of it so the round
    // caps stay inside the box.
    const double stroke = qMax(2.0, box.width() / 10);
    painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF r = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // Qt angles are in sixteenths of a degree; negating the angle turns the arc clockwise, and its
    // 270-degree sweep leaves a quarter gap.
    painter.drawArc(r, int(-angle * 16), 270 * 16);
    painter.restore();
}

BusyButton::BusyButton(const QString &text, QWidget *parent) : QAbstractButton(parent), spinner_(this)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
}

void BusyButton::setBusy(bool busy)
{
    busy_ = busy;
    spinner_.setRunning(busy);
    update();
}

void BusyButton::paintSpinner(QPainter &painter, const QRectF &box, double side) const
{
    spinner_.paint(painter, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), Qt::white);
}

TransientMessage::TransientMessage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("transientMessage"));
    // Clicks pass through the bar to whatever lies below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kShownMs);
    // On timeout the text is cleared as well, so text() reads empty once the bar is gone.
    connect(&hideTimer_, &QTimer::timeout, this, [this] {
        text_.clear();
        hide();
    });
    hide();
}

void TransientMessage::show(const QString &text, Tone tone)
{
    text_ = text;
    tone_ = tone;
    relayout();
    raise();
    QWidget::show();
    update();
    // Restarting the single-shot timer gives each new message the full kShownMs, cutting the
    // previous one's time short.
    hideTimer_.start();
}

void TransientMessage::relayout()
{
    if (!parentWidget())
        return;
    const Scale s = Scale::of(this);
    const QSize area = parentWidget()->size();
    const QFont font = assetFont(kFontSagona, s.h(14));
    const int textWidth = QFontMetrics(font).horizontalAdvance(text_);
    // Text width plus padding, capped so the bar keeps a margin on each side of the parent; it is
    // then centred and set just above the bottom edge.
    const int w = qMin(area.width() - 2 * int(s.h(16)), textWidth + int(s.h(56)));
    const int h = int(s.h(44));
    setGeometry((area.width() - w) / 2, area.height() - h - int(s.h(24)), w, h);
}

void TransientMessage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Scale s = Scale::of(this);
    QColor fill(0x32, 0x32, 0x3a);
    if (tone_ == Tone::Error)
        fill = QColor(0xd3, 0x2f, 0x2f);
    else if (tone_ == Tone::Success)
        fill = QColor(0x2e, 0x9d, 0x4f);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(Qt::white);
    p.setFont(assetFont(kFontSagona, s.h(14)));
    p.drawText(r, Qt::AlignCenter, text_);
}

QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace tarvo
