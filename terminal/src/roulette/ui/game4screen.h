#pragma once

#include "roulette/ui/roulettescreen.h"

#include <QPointer>

class QGraphicsOpacityEffect;

namespace tarvo {

// The double-zero roulette screen: the top bar on its header, the timer strip, the table in the
// middle with the small wheel on its left, the vertical last results, Bet OK, the chips and the
// footer row of buttons. Bet OK, the chips and the overlay switch leave the screen while an
// overlay is shown or the countdown hides them.
class game4Screen : public RouletteScreen<Game4> {
    Q_OBJECT
public:
    static constexpr int kBetOkFadeMs = 300;
    static constexpr int kControlsFadeMs = 400;
    static constexpr int kChipsSlideMs = 600;
    static constexpr int kSwitchSlideMs = 500;

    game4Screen(game4RoundEngine &engine, RouletteScreenContainers<Game4> shown, QWidget *parent = nullptr);
    Last10dataWidgetGame4 *lastResults() const { return last10_; }
    // Whether the chip selector and the overlay switch are meant to be on screen.
    bool controlsShown() const { return controlsShown_; }
    bool betOkShown() const { return betOkShown_; }

protected:
    Places layoutElements(QSizeF screen) override;
    void overlaysChanged(bool animate) override;
    void paintBackground(QPainter &painter, QSizeF screen) override;

private:
    void slide(QWidget *widget, const QRectF &shown, bool show, double offX, int slideMs, int fadeMs, bool animate);

    Last10dataWidgetGame4 *last10_;
    QRectF betOkPlace_;
    QRectF chipsPlace_;
    QRectF switchPlace_;
    bool controlsShown_ = true;
    bool controlsMeant_ = true; // the engine's word, as last drawn
    bool betOkShown_ = true;
};

using BetOkButtonGame4 = RoulettePictureButton;
using TakeButtonGame4 = RoulettePictureButton;
using CancelButtonGame4 = RoulettePictureButton;
using PreviousCancelWidget = RoulettePictureButton;
using PreviousBetWidget = RoulettePictureButton;
using Tarvologobottom = PictureTile;

} // namespace tarvo
