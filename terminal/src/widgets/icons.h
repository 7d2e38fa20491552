#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace tarvo {

// Small line icons drawn in the box they are given (the screens need no icon font).
enum class Icon { Person, Lock, ArrowForward, Wallet, Bank, Rupee };

void paintIcon(QPainter &painter, Icon icon, const QRectF &box, const QColor &colour);

} // namespace tarvo
