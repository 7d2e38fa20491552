#pragma once

#include "lobby/ui/gamecards.h"

#include <QAbstractButton>
#include <QPixmap>

#include <functional>

namespace tarvo {

// A square game card: its picture with rounded corners and a centred label.
class GameCard : public QAbstractButton {
public:
    // Reads "Play Now" when the entry has a screen, else "Coming Soon".
    GameCard(const GameCardEntry &entry, QWidget *parent, std::function<double()> opacity);

protected:
    void resizeEvent(QResizeEvent *) override { scaled_ = {}; }

    void paintEvent(QPaintEvent *) override;

private:
    QPixmap picture_;
    QPixmap scaled_;
    std::function<double()> opacity_;
};

} // namespace tarvo
