#pragma once

// Painting helpers shared by the picture families.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

namespace assetgen {

// An empty picture: transparent, or black.
QImage canvas(int w, int h, bool transparent = true);

// A soft round light fading to nothing at `radius`.
void glow(QPainter &p, QPointF centre, double radius, QColor colour);

// The pictures' display face at a pixel size (at least 1).
QFont displayFont(double pixelSize, int weight = QFont::Black);

// The gold of lettering and rims, from light at `top` to deep and light again at `bottom`.
QLinearGradient goldGradient(double top, double bottom);

// Text's outline (for lettering `pixelSize` tall) drawn first, then its fill over it.
void fillOutlined(QPainter &p, const QPainterPath &path, double pixelSize, const QBrush &fill, const QColor &outline);

} // namespace assetgen
