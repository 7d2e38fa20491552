/*
 * Two painted buttons for the report dialogs. One is a rounded, gradient-filled text button that
 * darkens while pressed and sizes itself from its font. The other is a red close cross of a fixed
 * square size.
 */
#include "reports/ui/reportbuttons.h"

#include "reports/ui/reportstyle.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tarvo {

ReportTextButton::ReportTextButton(const QString &text, QColor fill, const QFont &font, QWidget *parent)
    : QAbstractButton(parent), fill_(fill)
{
    setText(text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize ReportTextButton::sizeHint() const
{
    const QFontMetricsF fm(font());
    const double h = fm.height();
    // Padding scales with the line height h: 1.2 h on each side and a height of 2 h. With h = 20,
    // a label 100 wide asks for 148 × 40.
    return QSize(int(std::ceil(fm.horizontalAdvance(text()) + 2.4 * h)), int(std::ceil(h * 2.0)));
}

void ReportTextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so the 1-pixel border is not clipped at the widget edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = box.height() * 0.22;
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    const QColor base = isDown() ? fill_.darker(125) : fill_;
    shade.setColorAt(0, base.lighter(118));
    shade.setColorAt(1, base.darker(112));
    p.setPen(QPen(base.darker(150), 1));
    p.setBrush(shade);
    p.drawRoundedRect(box, radius, radius);
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(box, Qt::AlignCenter, text());
}

ReportCloseIcon::ReportCloseIcon(int size, QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Close"));
}

void ReportCloseIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The cross of a close icon fills the middle 7/12 of its square.
    const double side = std::min(width(), height());
    // An inset of 5/24 on each side leaves 14/24 = 7/12 of the side: a 24-pixel icon draws a
    // 14-pixel cross with a 2.64-pixel pen.
    const double inset = side * 5.0 / 24.0;
    const QRectF box = QRectF(0, 0, side, side).adjusted(inset, inset, -inset, -inset);
    QPen pen(isDown() ? reportstyle::kRed.darker(130) : reportstyle::kRed, std::max(2.0, side * 0.11));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

} // namespace tarvo
