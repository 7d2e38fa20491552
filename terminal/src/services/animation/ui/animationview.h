#pragma once

#include "services/animation/artboard.h"
#include "services/animation/artboardrenderer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tarvo::anim {


// Shows an artboard scaled to fit. Frames are drawn only while a timeline moves; each frame
// advances the artboard by the time since the previous one.
class AnimationView : public QWidget {
    Q_OBJECT
public:
    explicit AnimationView(Artboard *artboard = nullptr, QWidget *parent = nullptr);

    void setArtboard(Artboard *artboard);
    Artboard *artboard() const { return artboard_; }
    bool isTicking() const { return ticker_.isActive(); }

    static constexpr int kFrameMs = 16;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void wake();
    void tick();

    QPointer<Artboard> artboard_;
    QMetaObject::Connection changed_;
    ArtboardRenderer renderer_;
    QTimer ticker_;
    QElapsedTimer clock_;
};

} // namespace tarvo::anim
