#include "roulette/ui/game3screen.h"

namespace tarvo {

Game3Screen::Game3Screen(Game3RoundEngine &engine, RouletteScreenContainers<Game3> shown, QWidget *parent)
    : RouletteScreen<Game3>(engine, std::move(shown), parent)
{
    setObjectName(QStringLiteral("Game3Screen"));
    last10_ = new Last10WinnersWidget(shown_.results, this);
    // The logo's box reaches over the table's right end; it lies above the table (it takes no touches).
    setRestingTop({logo_, tapArea_, overlaySwitch_});
}

RouletteScreen<Game3>::Places Game3Screen::layoutElements(QSizeF s)
{
    const double W = s.width(), H = s.height();
    auto place = [](QWidget *w, double x, double y, double width, double height) {
        w->setGeometry(QRectF(x, y, width, height).toRect());
    };
    place(top_, 0, 0, W, 0.14 * H);

    // Left panel: total bet and the wheel switch, the chips, Previous Cancel and Previous Bet.
    const double left = 0.01 * W;
    place(totalBet_, left, 0.15 * H, 0.2 * W, 0.09 * H);
    place(wheelSwitch_, left + 0.22 * W, 0.165 * H, 0.1 * W, 0.06 * H);
    chips_->setChipSize(QSizeF(0.05 * W, 0.11 * H));
    place(chips_, left, 0.265 * H, 0.34 * W, 0.11 * H);
    place(previousCancel_, left, 0.405 * H, 0.18 * W, 0.12 * H);
    place(previousBet_, left + 0.18 * W, 0.405 * H, 0.18 * W, 0.12 * H);

    // Right panel: the last results, the timer and Take, Cancel and Bet OK.
    const double right = 0.99 * W - 0.36 * W;
    place(last10_, right, 0.145 * H, 0.36 * W, 0.12 * H);
    place(timer_, right, 0.27 * H, 0.18 * W, 0.14 * H);
    place(take_, right + 0.18 * W, 0.28 * H, 0.18 * W, 0.12 * H);
    place(cancel_, right, 0.42 * H, 0.18 * W, 0.12 * H);
    place(betOk_, right + 0.18 * W, 0.42 * H, 0.18 * W, 0.12 * H);

    const double switchH = 0.08 * H;
    place(overlaySwitch_, 0.02 * W, H - 0.03 * H - switchH, 0.1 * W, switchH);
    place(logo_, W - 0.06 * W - 0.14 * W, H - 0.028 * H - 0.14 * H, 0.14 * W, 0.14 * H);

    Places places;
    places.table = QRectF(0, H - 0.42 * H, W, 0.42 * H);
    places.wheel = QRectF(0.395 * W, 0.14 * H, 0.21 * W, 0.42 * H);
    places.tapArea = places.table;
    return places;
}

} // namespace tarvo
