/*
 * Paints a bordered field with an optional icon and prefix, and lays a frameless line edit over
 * the space to their right. resizeEvent sizes the font and the edit from the window's scale.
 * paintEvent keys picture_ on focus, enabled state and window size, and paintLook draws the
 * border, icon and prefix.
 */
#include "widgets/textfield.h"

#include "widgets/fonts.h"
#include "widgets/scale.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>

namespace tarvo {

namespace {
const QColor kPrefix(255, 255, 255, 220);
constexpr double kPrefixGap = 6;
} // namespace

TextField::TextField(const Look &look, std::optional<Icon> icon, const QString &prefix, QWidget *parent)
    : QWidget(parent), look_(look), icon_(icon), prefix_(prefix),
      picture_([this](QPainter &p, const QSize &size) { paintLook(p, size); })
{
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setStyleSheet(look_.editStyleSheet);
    // The border and icon follow the focus, which the inner line edit alone would not repaint.
    connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
}

double TextField::textStart() const
{
    // Every inset uses the height scale, with a separate inset when there is no icon.
    return Scale::of(this).h(icon_ ? look_.textLeft : look_.textLeftBare);
}

void TextField::resizeEvent(QResizeEvent *)
{
    const Scale s = Scale::of(this);
    const QFont font = assetFont(kFontSagona, s.h(look_.fontSize));
    edit_->setFont(font);
    int x = int(textStart());
    // The edit starts after the painted prefix plus a scaled gap. In a 700-high window, 6 design
    // units become 6.09 and truncate to 6.
    if (!prefix_.isEmpty())
        x += QFontMetrics(font).horizontalAdvance(prefix_) + int(s.h(kPrefixGap));
    // The edit's width leaves the scaled right inset free.
    edit_->setGeometry(x, 0, width() - x - int(s.h(look_.textRight)), height());
}

void TextField::paintEvent(QPaintEvent *event)
{
    // The key changes with focus, enabled state or window size, the inputs that paintLook and its
    // scale read.
    picture_.setKey(qHashMulti(0, edit_->hasFocus(), edit_->isEnabled(), window()->width(), window()->height()));
    QPainter p(this);
    picture_.draw(p, this, event->region());
}

void TextField::paintLook(QPainter &p, const QSize &size) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const Scale s = Scale::of(this);
    // The half-pixel inset puts a 1 px border on whole pixels instead of straddling two.
    const QRectF r = QRectF(QPointF(), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool focused = edit_->hasFocus();
    p.setBrush(edit_->isEnabled() ? look_.fill : look_.disabledFill);
    p.setPen(QPen(focused ? look_.focusBorder : look_.border, focused ? 1.6 : 1.0));
    p.drawRoundedRect(r, s.h(look_.radius), s.h(look_.radius));
    if (icon_) {
        const double side = s.h(look_.iconSide);
        // The icon is vertically centred at its scaled left inset.
        paintIcon(p, *icon_, QRectF(s.h(look_.iconLeft), (height() - side) / 2, side, side),
                  focused ? look_.focusIcon : look_.icon);
    }
    if (!prefix_.isEmpty()) {
        p.setFont(assetFont(kFontSagona, s.h(look_.fontSize), QFont::Bold));
        p.setPen(kPrefix);
        // The prefix starts at textStart, which leaves it just left of the edit.
        p.drawText(QRectF(textStart(), 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, prefix_);
    }
}

} // namespace tarvo
