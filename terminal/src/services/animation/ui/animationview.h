#pragma once

#include "services/animation/artboard.h"
#include "services/animation/artboardrenderer.h"

#include <QPointer>
#include <QWidget>

namespace tarvo::anim {

class ArtboardClock;

// Shows an artboard scaled to fit. It only draws: the artboard's one ArtboardClock moves it and
// asks every view of it for a frame, so two views of one player do not speed it up.
class AnimationView : public QWidget {
    Q_OBJECT
public:
    explicit AnimationView(Artboard *artboard = nullptr, QWidget *parent = nullptr);
    ~AnimationView() override;

    void setArtboard(Artboard *artboard);
    Artboard *artboard() const { return artboard_; }
    // The artboard's clock is sending frames (something moves and a view of it is showing).
    bool isTicking() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<Artboard> artboard_;
    QPointer<ArtboardClock> clock_;
    QMetaObject::Connection frame_;
    ArtboardRenderer renderer_;
};

} // namespace tarvo::anim
