#pragma once

#include <QRect>
#include <QRegion>
#include <QWidget>

namespace tarvo {

// The rectangle a moving element covers in its host widget. Each move repaints only the old and
// the new rectangle (two rectangles, not their bounding box), never the whole host.
class MovingRect {
public:
    // Moves to `rect` (host coordinates); returns the region handed to update().
    QRegion moveTo(QWidget *host, const QRect &rect)
    {
        if (rect == rect_ && !rect.isEmpty())
            return {};
        QRegion dirty = QRegion(rect_) + rect;
        rect_ = rect;
        if (host && !dirty.isEmpty())
            host->update(dirty);
        return dirty;
    }
    // Repaints the same rectangle (the element changed in place).
    void refresh(QWidget *host) const
    {
        if (host && !rect_.isEmpty())
            host->update(rect_);
    }
    void forget() { rect_ = {}; }
    QRect rect() const { return rect_; }

private:
    QRect rect_;
};

} // namespace tarvo
