#include "lobby/ui/travellinglogo.h"

#include "widgets/footprint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {

constexpr size_t kMaxLevels = 12;

// The bounding box of the pixels that show anything.
QRect coveredRect(const QImage &image)
{
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            top = qMin(top, y);
            bottom = y;
            left = qMin(left, x);
            right = qMax(right, x);
        }
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

TravellingLogo::TravellingLogo(const QImage &picture, double opacity) : size_(picture.size()), opacity_(opacity)
{
    if (picture.isNull())
        return;
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect covered = coveredRect(image);
    if (covered.isEmpty())
        return;
    source_ = image.copy(covered);
    cropOrigin_ = covered.topLeft();
}

const TravellingLogo::Level &TravellingLogo::level(double scale, qreal dpr)
{
    const int index = int(std::lround(std::log(scale) / std::log(kLevelStep)));
    for (const Level &l : levels_) {
        if (l.index == index && l.dpr == dpr)
            return l;
    }
    if (levels_.size() >= kMaxLevels) // a window resized over and over
        levels_.clear();
    levels_.reserve(kMaxLevels); // references handed out stay valid
    Level &made = levels_.emplace_back();
    made.index = index;
    made.dpr = dpr;
    made.scale = std::pow(kLevelStep, index);
    const QSize device(qMax(1, int(std::ceil(source_.width() * made.scale))),
                       qMax(1, int(std::ceil(source_.height() * made.scale))));
    QImage scaled = source_.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter fade(&scaled);
        fade.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        fade.fillRect(scaled.rect(), QColor(0, 0, 0, qBound(0, qRound(opacity_ * 255), 255)));
    }
    made.rows = rowExtents(scaled);
    made.pixmap = QPixmap::fromImage(std::move(scaled));
    made.pixmap.setDevicePixelRatio(dpr);
    ++levelsMade_;
    return made;
}

TravellingLogo::Placement TravellingLogo::place(const QRectF &target, qreal dpr)
{
    const double logical = target.width() / size_.width(); // logical pixels per source pixel
    const Level &l = level(logical * dpr, dpr);
    const double rest = logical * dpr / l.scale;
    const QPointF origin = (target.topLeft() + QPointF(cropOrigin_) * logical) * dpr;
    const QRect device(origin.toPoint(), (QSizeF(l.pixmap.size()) * rest).toSize());
    // Qt's unfiltered scaled blit steps through the source in 1/65536 pixel units, starting
    // where the clip starts. With a step that is a whole number of units and a target on whole
    // pixels the steps are exact, so a repaint of a few bands samples the same source pixels as
    // a repaint of the whole picture.
    auto exact = [](int target, int source) {
        const qint64 units = qMax<qint64>(1, (qint64(source) << 16) / qMax(1, target));
        return double(target) * double(units) / 65536.0;
    };
    const QRectF from(0, 0, exact(device.width(), l.pixmap.width()), exact(device.height(), l.pixmap.height()));
    return {QRectF(QPointF(device.topLeft()) / dpr, QSizeF(device.size()) / dpr), from, rest, &l};
}

QRegion TravellingLogo::footprint(const QRectF &target, qreal dpr)
{
    if (isNull() || target.isEmpty())
        return {};
    const Placement at = place(target, dpr);
    return bandFootprint(at.level->rows, at.crop, at.level->pixmap.width(), kBandRows);
}

void TravellingLogo::draw(QPainter &painter, const QRectF &target, const QRegion &region, qreal dpr)
{
    if (isNull() || target.isEmpty())
        return;
    const Placement at = place(target, dpr);
    const QRect covered = at.crop.toAlignedRect();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // One rectangular clip at a time: Qt's fast scaled blit needs one.
    for (const QRect &rect : region) {
        if (!rect.intersects(covered))
            continue;
        painter.setClipRect(rect);
        painter.drawPixmap(at.crop, at.level->pixmap, at.from);
    }
    painter.restore();
}

} // namespace tarvo
