/*
 * Makes a wrapped child pulse by driving a graphics effect from a PingPongDriver. Each driver
 * value passes through the ease-in-out curve and is rounded to one of kPulseLevels steps. Only a
 * new step pushes a fresh scale and opacity into PulseEffect, which redraws the child's pixmap
 * transformed about its centre.
 */
#include "widgets/blinkingwrapper.h"

#include "widgets/curves.h"
#include "widgets/pingpong.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QStackedLayout>

#include <cmath>

namespace tarvo {

// Draws the wrapper's rendering scaled about its centre and faded; the area it may cover is always
// the largest pulse, so the surroundings are repainted correctly at every step.
class PulseEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void set(double scale, double opacity)
    {
        scale_ = scale;
        opacity_ = opacity;
        update();
    }

    QRectF boundingRectFor(const QRectF &rect) const override
    {
        const QPointF c = rect.center();
        // The bounds always grow by kMaxScale, so the repainted area covers the largest pulse at
        // every step; for example, 100×40 becomes 130×52 about the same centre.
        const QSizeF grown = rect.size() * BlinkingWrapper::kMaxScale;
        return {c.x() - grown.width() / 2, c.y() - grown.height() / 2, grown.width(), grown.height()};
    }

protected:
    void draw(QPainter *painter) override
    {
        // At rest the source is drawn directly, without the offscreen pixmap.
        if (scale_ == 1.0 && opacity_ == 1.0) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull())
            return;
        const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // The pulse opacity multiplies any opacity the painter already has, rather than replacing
        // it.
        painter->setOpacity(painter->opacity() * opacity_);
        // Translating to the centre, scaling, then translating back scales about the child's
        // centre instead of its top-left corner.
        painter->translate(source.center());
        painter->scale(scale_, scale_);
        painter->translate(-source.center());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    double scale_ = 1.0;
    double opacity_ = 1.0;
};

BlinkingWrapper::BlinkingWrapper(QWidget *child, bool isBlinking, QWidget *parent)
    : QWidget(parent), child_(child), isBlinking_(isBlinking), driver_(new PingPongDriver(kPulseDuration, this)),
      effect_(new PulseEffect(this))
{
    auto *layout = new QStackedLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child_)
        layout->addWidget(child_);
    setGraphicsEffect(effect_);
    connect(driver_, &PingPongDriver::valueChanged, this, &BlinkingWrapper::apply);
    if (isBlinking_)
        driver_->repeat();
}

void BlinkingWrapper::setBlinking(bool isBlinking)
{
    if (isBlinking == isBlinking_)
        return;
    isBlinking_ = isBlinking;
    if (isBlinking_) {
        driver_->repeat();
    } else {
        // Driver value 0 means full size at full opacity, and apply pushes those rest values at
        // once.
        driver_->setValue(0.0);
        apply();
    }
}

double BlinkingWrapper::eased() const
{
    // The eased value is snapped to sixteenths; an eased 0.52 becomes 8/16 = 0.5.
    const double level = std::round(easeInOut().valueForProgress(driver_->value()) * kPulseLevels);
    return level / kPulseLevels;
}

double BlinkingWrapper::opacity() const
{
    // At eased 1 the opacity is 0.3 and the scale 1.3; at 0.5 they are 0.65 and 1.15.
    return 1.0 - (1.0 - kMinOpacity) * eased();
}

double BlinkingWrapper::scale() const
{
    return 1.0 + (kMaxScale - 1.0) * eased();
}

void BlinkingWrapper::apply()
{
    // appliedLevel_ starts at 0, the rest step, so a wrapper that never pulses never touches the
    // effect.
    const int level = int(std::lround(eased() * kPulseLevels));
    if (level == appliedLevel_)
        return;
    appliedLevel_ = level;
    effect_->set(scale(), opacity());
}

} // namespace tarvo
