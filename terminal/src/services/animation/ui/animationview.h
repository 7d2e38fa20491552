#pragma once

#include "services/animation/artboard.h"
#include "services/animation/artboardrenderer.h"

#include <QPointer>
#include <QWidget>

namespace tarvo::anim {

class ArtboardClock;
class DiscLayer;

// Shows an artboard scaled to fit. It only draws: the artboard's one ArtboardClock moves it and
// asks every view of it for a frame, so two views of one player do not speed it up. A frame
// repaints only what moved: the turning disc is an opaque round child, so nothing under it
// repaints; the lamps and the band repaint their own rectangles.
class AnimationView : public QWidget {
    Q_OBJECT
public:
    // While the rim moves this fast (pixels per second), the eye sees a blur: the disc turns with
    // the fast filter, and with the smooth one as it slows and at rest.
    static constexpr double kBlurPixelsPerSecond = 360;
    // Past this (60 pixels a frame at 60 fps, more than a pocket's width) the rim streaks: the disc
    // turns at half resolution. Slower, a still frame shows the half resolution's steps.
    static constexpr double kStreakPixelsPerSecond = 3600;

    explicit AnimationView(Artboard *artboard = nullptr, QWidget *parent = nullptr);
    ~AnimationView() override;

    void setArtboard(Artboard *artboard);
    Artboard *artboard() const { return artboard_; }
    // The artboard's clock is sending frames (something moves and a view of it is showing).
    bool isTicking() const;
    // The filter the disc turns with now.
    ArtboardRenderer::Filter discFilter() const;
    // The round child that draws the disc (null without an artboard).
    QWidget *discLayer() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class DiscLayer;
    void frame();
    void placeDisc();

    QPointer<Artboard> artboard_;
    QPointer<ArtboardClock> clock_;
    QMetaObject::Connection frame_;
    ArtboardRenderer renderer_;
    DiscLayer *disc_;
    Pose shown_{};
    bool hasShown_ = false;
};

} // namespace tarvo::anim
