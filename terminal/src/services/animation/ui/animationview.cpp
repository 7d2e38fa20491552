#include "services/animation/ui/animationview.h"

#include "services/animation/artboard.h"
#include "services/animation/ui/artboardclock.h"

#include <QPainter>

namespace tarvo::anim {

AnimationView::AnimationView(Artboard *artboard, QWidget *parent) : QWidget(parent) { setArtboard(artboard); }

AnimationView::~AnimationView()
{
    if (clock_)
        clock_->unwatch(this);
}

void AnimationView::setArtboard(Artboard *artboard)
{
    disconnect(frame_);
    if (clock_)
        clock_->unwatch(this);
    artboard_ = artboard;
    clock_ = ArtboardClock::of(artboard);
    if (clock_) {
        frame_ = connect(clock_, &ArtboardClock::frame, this, qOverload<>(&QWidget::update));
        clock_->watch(this);
    }
    update();
}

bool AnimationView::isTicking() const { return clock_ && clock_->isTicking(); }

void AnimationView::paintEvent(QPaintEvent *)
{
    if (!artboard_)
        return;
    QPainter painter(this);
    renderer_.render(painter, *artboard_, QRectF(rect()));
}

} // namespace tarvo::anim
