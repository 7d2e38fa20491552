#pragma once

#include "lobby/ui/gamecards.h"
#include "widgets/layercache.h"

#include <QAbstractButton>
#include <QPixmap>

#include <functional>

namespace tarvo {

// A square game card: its picture with rounded corners and a centred label. Its look is cached
// at full opacity (again when hover or press change it) and drawn at the content's opacity.
class GameCard : public QAbstractButton {
public:
    // Reads "Play Now" when the entry has a screen, else "Coming Soon".
    GameCard(const GameCardEntry &entry, QWidget *parent, std::function<double()> opacity);

protected:
    void resizeEvent(QResizeEvent *) override { scaled_ = {}; }

    void paintEvent(QPaintEvent *event) override;

private:
    void paintLook(QPainter &p, const QSize &size);

    QString image_;
    QPixmap scaled_; // the picture at the size shown; the file is decoded again for another size
    std::function<double()> opacity_;
    LayerCache look_;
};

} // namespace tarvo
