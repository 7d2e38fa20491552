#pragma once

#include "roulette/ui/roulettescreen.h"

namespace tarvo {

// The single-zero roulette screen: top bar, the left and right panels around the wheel, the
// table with its message line below, the overlay switch and the logo.
class Game3Screen : public RouletteScreen<Game3> {
    Q_OBJECT
public:
    Game3Screen(Game3RoundEngine &engine, RouletteScreenContainers<Game3> shown, QWidget *parent = nullptr);
    Last10WinnersWidget *lastResults() const { return last10_; }

protected:
    Places layoutElements(QSizeF screen) override;

private:
    Last10WinnersWidget *last10_;
};

} // namespace tarvo
