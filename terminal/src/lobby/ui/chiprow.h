/*
 * Lays given child widgets out left to right with a fixed gap, each centred vertically, and lets
 * the wheel slide them sideways when they are wider than the row; setItems, resizes and wheel
 * turns all end in place(), which also clamps the offset.
 */
#pragma once

#include <QWheelEvent>
#include <QWidget>

#include <vector>

namespace tarvo {

// The top bar's row of chips; it scrolls sideways when it does not fit.
class ChipRow : public QWidget {
public:
    using QWidget::QWidget;

    void setItems(std::vector<QWidget *> items, int gap)
    {
        items_ = std::move(items);
        gap_ = gap;
        place();
    }
    void place()
    {
        int x = 0;
        for (QWidget *w : items_) {
            if (w->isHidden())
                continue;
            w->move(x - scroll_, (height() - w->height()) / 2);
            x += w->width() + gap_;
        }
        // Hidden items take no room and the last gap is dropped: widths 100 and 80 with a gap of
        // 10 give 190.
        contentWidth_ = qMax(0, x - gap_);
        const int maxScroll = qMax(0, contentWidth_ - width());
        if (scroll_ > maxScroll) {
            scroll_ = maxScroll;
            place();
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void wheelEvent(QWheelEvent *event) override
    {
        const QPoint delta = event->angleDelta();
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        // A standard wheel notch of 120 moves the row 60 pixels.
        scroll_ = qBound(0, scroll_ - step / 2, qMax(0, contentWidth_ - width()));
        place();
        event->accept();
    }

private:
    std::vector<QWidget *> items_;
    int gap_ = 0;
    int scroll_ = 0;
    int contentWidth_ = 0;
};

} // namespace tarvo
