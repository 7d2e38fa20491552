/*
 * h() raises short windows to 700: in a 600-high window, 69 design units become 70. Without a
 * widget, the design size is used.
 */
#include "widgets/scale.h"

#include <QWidget>

#include <algorithm>

namespace tarvo {

double Scale::h(double designUnits) const
{
    return designUnits * std::max(window.height(), kMinHeight) / kDesignHeight;
}

Scale Scale::of(const QWidget *widget)
{
    const QWidget *top = widget ? widget->window() : nullptr;
    return Scale{top ? QSizeF(top->size()) : QSizeF(kDesignWidth, kDesignHeight)};
}

} // namespace tarvo
