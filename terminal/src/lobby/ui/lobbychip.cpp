/*
 * Sizes and paints a pill-shaped chip whose fill gradient, border and text colour come from its
 * ChipStyle, with an optional icon before left-aligned text. Every size passes through Scale, so
 * preferredWidth and paintEvent use the same offsets at any window size.
 */
#include "lobby/ui/lobbychip.h"

#include "widgets/fonts.h"
#include "widgets/scale.h"

#include <QPainter>

namespace tarvo {

int LobbyChip::preferredWidth(const Scale &s) const
{
    const int iconPart = icon_ ? int(s.h(26)) : 0;
    // Text advance, plus 26 for the icon slot, plus 30 of padding. With an identity scale, 60 px
    // of text and an icon give 116.
    return QFontMetrics(font(s)).horizontalAdvance(text()) + iconPart + int(s.h(30));
}

QFont LobbyChip::font(const Scale &s) const { return assetFont(kFontSagona, s.h(15), QFont::Bold); }

void LobbyChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The callback's opacity multiplied by the extra factor.
    p.setOpacity(opacity_() * extra_);
    const Scale s = Scale::of(this);
    // Inset by one pixel so the 1.2-wide pen stays inside the widget; using half the height as the
    // radius rounds the ends fully.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = r.height() / 2;
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    QColor border(255, 255, 255, 50);
    QColor ink = Qt::white;
    switch (style_) {
    case ChipStyle::Glass:
        fill.setColorAt(0, QColor(255, 255, 255, 36));
        fill.setColorAt(1, QColor(255, 255, 255, 14));
        break;
    case ChipStyle::Gold:
        fill.setColorAt(0, QColor(0x3A, 0x2A, 0x08, 230));
        fill.setColorAt(1, QColor(0x1E, 0x15, 0x03, 230));
        border = QColor(0xF5, 0xC4, 0x51);
        ink = QColor(0xFF, 0xD9, 0x6A);
        break;
    case ChipStyle::Green:
        fill.setColorAt(0, QColor(0x2F, 0xD0, 0x74));
        fill.setColorAt(1, QColor(0x12, 0x8A, 0x45));
        border = QColor(0xA8, 0xFF, 0xC8, 160);
        break;
    case ChipStyle::Red:
        fill.setColorAt(0, QColor(0xF4, 0x4B, 0x4B));
        fill.setColorAt(1, QColor(0xB7, 0x1C, 0x1C));
        border = QColor(0xFF, 0xB4, 0xB4, 150);
        break;
    }
    // A pressed chip dims to 80% of that.
    if (isDown())
        p.setOpacity(p.opacity() * 0.8);
    p.setBrush(fill);
    p.setPen(QPen(border, 1.2));
    p.drawRoundedRect(r, radius, radius);
    double x = r.left() + s.h(14);
    if (icon_) {
        const double side = s.h(19);
        paintIcon(p, *icon_, QRectF(x, r.center().y() - side / 2, side, side), ink);
        x += s.h(26);
    }
    p.setFont(font(s));
    p.setPen(ink);
    p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace tarvo
