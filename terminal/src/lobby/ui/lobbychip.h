#pragma once

#include "widgets/icons.h"
#include "widgets/layercache.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace tarvo {

class Scale;

enum class ChipStyle { Glass, Gold, Green, Red };

// A rounded chip with an icon and a text; some of them are buttons. Its look is cached at full
// opacity and drawn at the content's opacity times its own.
class LobbyChip : public QAbstractButton {
public:
    LobbyChip(ChipStyle style, std::optional<Icon> icon, QWidget *parent, std::function<double()> opacity);
    void setExtraOpacity(double opacity)
    {
        if (opacity == extra_)
            return;
        extra_ = opacity;
        update();
    }
    double extraOpacity() const { return extra_; }

    int preferredWidth(const Scale &s) const;

protected:
    QFont font(const Scale &s) const;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintLook(QPainter &p, const QSize &size) const;

    ChipStyle style_;
    std::optional<Icon> icon_;
    std::function<double()> opacity_;
    double extra_ = 1.0;
    LayerCache look_;
};

} // namespace tarvo
