#pragma once

#include "wheel/ui/wheellook.h"

#include <QWidget>

namespace tarvo {

class LoadingArc;
namespace anim {
class AnimationView;
class Artboard;
} // namespace anim

// The wheel: the game's artboard in its box, the logo over its lower part (Game1), and a
// progress indicator until the animation player is ready (Game1).
class WheelWidget : public QWidget {
    Q_OBJECT
public:
    WheelWidget(const WheelLook &look, QWidget *parent = nullptr);

    // The player is ready: show its artboard.
    void showArtboard(anim::Artboard *artboard);
    bool isShowingArtboard() const;
    anim::AnimationView *view() const { return view_; }
    // The artboard's box inside this widget.
    QRectF artboardBox() const { return artboardBox_; }
    void setArtboardBox(const QRectF &box);

private:
    void placeView();

    WheelLook look_;
    anim::AnimationView *view_;
    LoadingArc *progress_ = nullptr;
    QWidget *logo_ = nullptr;
    QRectF artboardBox_;
};

} // namespace tarvo
