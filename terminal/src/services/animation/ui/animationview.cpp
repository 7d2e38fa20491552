/*
 * Draws an artboard in two layers through one renderer: the view paints the Surround part, and a
 * round DiscLayer child paints the Disc part, clipped to its elliptical mask. The artboard's
 * shared ArtboardClock emits frame(), which compares the current pose with the last one shown. It
 * invalidates only what changed: the disc child, the lamp ellipse outside the disc, or the band
 * rectangle. setArtboard rewires the clock connection and watch registration before it places the
 * disc. Resizes and artboard changes clear hasShown_, so the next frame repaints everything.
 */
#include "services/animation/ui/animationview.h"

#include "services/animation/artboard.h"
#include "services/animation/ui/artboardclock.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace tarvo::anim {

// The disc's circle: opaque inside its round mask, so a turning disc repaints only itself.
class DiscLayer : public QWidget {
public:
    explicit DiscLayer(AnimationView *view) : QWidget(view), view_(view)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!view_->artboard_)
            return;
        QPainter painter(this);
        // The painter works in the view's coordinates, so the disc is laid out exactly as in the
        // full view. The dirty region is moved into the same coordinates.
        painter.translate(-pos());
        const Artboard &artboard = *view_->artboard_;
        // The filter is chosen again on each paint, so it follows the current wheel speed.
        view_->renderer_.render(painter, artboard.description(), artboard.pose(), QRectF(view_->rect()),
                                ArtboardRenderer::Disc, view_->discFilter(), event->region().translated(pos()));
    }

private:
    AnimationView *view_;
};

AnimationView::AnimationView(Artboard *artboard, QWidget *parent) : QWidget(parent), disc_(new DiscLayer(this))
{
    // Stays hidden until placeDisc finds a non-empty disc box.
    disc_->hide();
    setArtboard(artboard);
}

AnimationView::~AnimationView()
{
    if (clock_)
        clock_->unwatch(this);
}

void AnimationView::setArtboard(Artboard *artboard)
{
    // The old clock's connection and watch are dropped first, so the previous artboard no longer
    // drives this view.
    disconnect(frame_);
    if (clock_)
        clock_->unwatch(this);
    artboard_ = artboard;
    // Returns the artboard's single clock, which is made on first use, or null when there is no
    // artboard.
    clock_ = ArtboardClock::of(artboard);
    if (clock_) {
        frame_ = connect(clock_, &ArtboardClock::frame, this, &AnimationView::frame);
        clock_->watch(this);
    }
    placeDisc();
    // The next frame repaints everything instead of comparing against a pose from the old
    // artboard.
    hasShown_ = false;
    update();
}

bool AnimationView::isTicking() const { return clock_ && clock_->isTicking(); }

QWidget *AnimationView::discLayer() const { return disc_->isHidden() ? nullptr : disc_; }

ArtboardRenderer::Filter AnimationView::discFilter() const
{
    if (!artboard_ || !clock_)
        return ArtboardRenderer::Filter::Smooth;
    const QRectF disc = ArtboardRenderer::discBounds(artboard_->description(), QRectF(rect()));
    // Rim speed is angular speed times radius. On a 300-pixel disc, 90 degrees per second gives
    // about 1.571 × 150 ≈ 236 px/s, so Smooth. 1400 degrees per second gives about 3665 px/s, so
    // Coarse.
    const double rimPerSecond = qDegreesToRadians(clock_->rotationSpeed()) * disc.width() / 2;
    if (rimPerSecond >= kStreakPixelsPerSecond)
        return ArtboardRenderer::Filter::Coarse;
    return rimPerSecond >= kBlurPixelsPerSecond ? ArtboardRenderer::Filter::Fast : ArtboardRenderer::Filter::Smooth;
}

void AnimationView::placeDisc()
{
    if (!artboard_) {
        disc_->hide();
        return;
    }
    const QRect box = ArtboardRenderer::discBounds(artboard_->description(), QRectF(rect())).toAlignedRect();
    if (box.isEmpty()) {
        disc_->hide();
        return;
    }
    // The mask follows the geometry, so it is rebuilt only when the box moves or changes size.
    if (box != disc_->geometry()) {
        disc_->setGeometry(box);
        disc_->setMask(QRegion(disc_->rect(), QRegion::Ellipse));
    }
    disc_->show();
}

void AnimationView::resizeEvent(QResizeEvent *)
{
    placeDisc();
    hasShown_ = false;
}

// Repaints what the pose changed since the last frame.
void AnimationView::frame()
{
    if (!artboard_) {
        update();
        return;
    }
    const Pose pose = artboard_->pose();
    // With no pose shown since the last reset there is nothing to compare against, so the whole
    // view repaints.
    if (!hasShown_) {
        update();
    } else {
        const auto changed = [&](Property p) { return at(pose, p) != at(shown_, p); };
        const ArtboardDesc &desc = artboard_->description();
        if (changed(Property::WheelRotation) || changed(Property::WheelHighlight) ||
            changed(Property::HighlightOpacity) || changed(Property::BallAngle) || changed(Property::BallRadius) ||
            changed(Property::BallOpacity))
            disc_->update();
        if (changed(Property::LightsOpacity)) {
            const QRect lamps = ArtboardRenderer::lampsBounds(desc, QRectF(rect())).toAlignedRect();
            // The lamp ellipse minus the disc's mask, moved into view coordinates. A lamp change
            // then leaves the opaque disc alone.
            update(QRegion(lamps, QRegion::Ellipse).subtracted(disc_->mask().translated(disc_->pos())));
        }
        if (changed(Property::BandOffset) || changed(Property::BandScale) || changed(Property::BandOpacity))
            update(ArtboardRenderer::bandBounds(desc, QRectF(rect())).toAlignedRect());
    }
    // Remembered after invalidating, so the next frame compares against the pose just queued for
    // painting.
    shown_ = pose;
    hasShown_ = true;
}

void AnimationView::paintEvent(QPaintEvent *)
{
    if (!artboard_)
        return;
    QPainter painter(this);
    // The view draws only the Surround part; the disc belongs to the child.
    renderer_.render(painter, artboard_->description(), artboard_->pose(), QRectF(rect()),
                     ArtboardRenderer::Surround);
}

} // namespace tarvo::anim
