/*
 * Declares a button that never takes focus and is drawn as a styled chip. Its opacity comes from a
 * caller-supplied function read at every paint, multiplied by an extra factor that setExtraOpacity
 * stores before repainting.
 */
#pragma once

#include "widgets/icons.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

namespace tarvo {

class Scale;

enum class ChipStyle { Glass, Gold, Green, Red };

// A rounded chip with an icon and a text; some of them are buttons.
class LobbyChip : public QAbstractButton {
public:
    LobbyChip(ChipStyle style, std::optional<Icon> icon, QWidget *parent, std::function<double()> opacity)
        : QAbstractButton(parent), style_(style), icon_(icon), opacity_(std::move(opacity))
    {
        setFocusPolicy(Qt::NoFocus);
    }
    void setExtraOpacity(double opacity)
    {
        extra_ = opacity;
        update();
    }
    double extraOpacity() const { return extra_; }

    int preferredWidth(const Scale &s) const;

protected:
    QFont font(const Scale &s) const;
    void paintEvent(QPaintEvent *) override;

private:
    ChipStyle style_;
    std::optional<Icon> icon_;
    std::function<double()> opacity_;
    // Starts at 1.0, so the chip follows the callback alone until setExtraOpacity is called.
    double extra_ = 1.0;
};

} // namespace tarvo
