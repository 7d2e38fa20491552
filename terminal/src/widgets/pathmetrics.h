#pragma once

#include <QList>
#include <QPainterPath>
#include <QPolygonF>

#include <optional>

namespace tarvo {

// The rounded rectangle of `box` with circular corners of `radius` (shrunk to fit the box). Its one
// contour starts at the bottom end of the left edge and runs clockwise on screen: up the left
// edge, along the top, down the right, back along the bottom. Empty for an empty box.
QPainterPath roundedOutline(const QRectF &box, double radius);

// Lengths and points along the contours of a path (curves flattened).
class PathMetrics {
public:
    explicit PathMetrics(const QPainterPath &path);

    int contourCount() const { return int(contours_.size()); }
    double length(int contour) const;
    // The point at `distance` from the contour's start, the distance pinned to [0, length];
    // none for a contour of zero length.
    std::optional<QPointF> pointAt(int contour, double distance) const;
    // The piece of the contour between the two distances, as a polyline.
    QPolygonF extract(int contour, double from, double to) const;

private:
    struct Contour {
        QPolygonF points;
        QList<double> cumulative; // distance from the start to each point
    };
    QList<Contour> contours_;
};

} // namespace tarvo
