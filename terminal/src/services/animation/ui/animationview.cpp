#include "services/animation/ui/animationview.h"

#include "services/animation/artboard.h"

#include <QPainter>

namespace tarvo::anim {

AnimationView::AnimationView(Artboard *artboard, QWidget *parent) : QWidget(parent)
{
    ticker_.setTimerType(Qt::PreciseTimer);
    ticker_.setInterval(kFrameMs);
    connect(&ticker_, &QTimer::timeout, this, &AnimationView::tick);
    setArtboard(artboard);
}

void AnimationView::setArtboard(Artboard *artboard)
{
    disconnect(changed_);
    artboard_ = artboard;
    if (artboard)
        changed_ = connect(artboard, &Artboard::changed, this, &AnimationView::wake);
    wake();
}

void AnimationView::wake()
{
    update();
    if (!artboard_ || !isVisible() || ticker_.isActive() || !artboard_->isMoving())
        return;
    clock_.start();
    ticker_.start();
}

void AnimationView::tick()
{
    if (!artboard_) {
        ticker_.stop();
        return;
    }
    const double seconds = double(clock_.restart()) / 1000.0;
    if (!artboard_->advance(seconds))
        ticker_.stop(); // this frame still shows the final pose
    update();
}

void AnimationView::paintEvent(QPaintEvent *)
{
    if (!artboard_)
        return;
    QPainter painter(this);
    renderer_.render(painter, *artboard_, QRectF(rect()));
}

void AnimationView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    wake();
}

void AnimationView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    ticker_.stop();
}

} // namespace tarvo::anim
