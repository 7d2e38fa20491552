/*
 * Draws an artboard's pose with QPainter, fitted into a target rectangle with its aspect ratio
 * kept. prepare caches two pictures for the current description, scale and pixel ratio: the frame
 * (background and rim ring) and an opaque square picture of the upright disc. Each frame then only
 * turns the disc picture and draws the highlight, lamps, ball, pointer and band live. Callers can
 * ask for the Surround and Disc parts separately. For the disc alone within a region, turnDisc
 * copies turned strips into place instead of filling a textured circle. The *Bounds functions give
 * views the rectangles that each part covers.
 */
#include "services/animation/artboardrenderer.h"

#include "services/animation/artboard.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstring>

namespace tarvo::anim {

namespace {

// The disc's circle as a view clips it: past the pockets, short of the lamps (1.027 of the
// radius). The cached disc picture reaches further, so a clip edge a pixel out still shows it.
constexpr double kDiscClip = 1.015;
// The picture spans 2 × 1.06 radii, so it covers the kDiscClip circle with room to spare.
constexpr double kDiscPicture = 1.06;
// Rows of the turned disc written and copied at a time: small enough to stay in the cache.
constexpr int kStripRows = 64;

// Compass angle (clockwise from the top, degrees) to a point at `radius` from the origin.
QPointF polar(double compassDeg, double radius)
{
    // In y-down coordinates, compass 0 gives (0, -radius) at the top and 90 gives (radius, 0) on
    // the right.
    const double rad = qDegreesToRadians(compassDeg);
    return {radius * std::sin(rad), -radius * std::cos(rad)};
}

// Wedge of a ring between two compass angles, around the origin.
QPainterPath wedge(double fromDeg, double toDeg, double inner, double outer)
{
    // The outer arc runs clockwise (a negative sweep in Qt), arcTo adds the line down to the inner
    // arc, and the inner arc runs back. Pocket 0 of 10 is wedge(-18, 18, ...), centred on the top.
    QPainterPath path;
    const QRectF outerRect(-outer, -outer, 2 * outer, 2 * outer);
    const QRectF innerRect(-inner, -inner, 2 * inner, 2 * inner);
    // Qt counts angles counter-clockwise from three o'clock.
    path.arcMoveTo(outerRect, 90.0 - fromDeg);
    path.arcTo(outerRect, 90.0 - fromDeg, -(toDeg - fromDeg));
    path.arcTo(innerRect, 90.0 - toDeg, toDeg - fromDeg);
    path.closeSubpath();
    return path;
}

QFont labelFont(double pixelSize)
{
    QFont f(QStringLiteral("Bernard"));
    // The pixel size is rounded and never below 1, so tiny scales still give a valid font.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setBold(true);
    return f;
}

void drawDisc(QPainter &p, const WheelShape &w)
{
    const double r = w.radius;
    const double ring = r * 0.72; // pockets run from here to the rim
    // Pocket i is centred at i × step, so pocket 0 sits under the pointer at rotation 0, matching
    // restingRotation.
    const double step = w.pocketAngle();
    p.setPen(Qt::NoPen);
    for (size_t i = 0; i < w.pockets.size(); ++i) {
        const double centre = double(i) * step;
        p.setBrush(w.pockets[i].color);
        p.drawPath(wedge(centre - step / 2, centre + step / 2, ring, r));
    }
    // Separators between pockets.
    p.setPen(QPen(w.rimColor, std::max(1.0, r * 0.008)));
    for (size_t i = 0; i < w.pockets.size(); ++i) {
        const double edge = (double(i) + 0.5) * step;
        p.drawLine(polar(edge, ring), polar(edge, r));
    }
    // Labels, upright when their pocket is under the pointer.
    const double fontPx = std::min(r * 0.11, r * 0.72 * qDegreesToRadians(step) * 0.62);
    p.setFont(labelFont(fontPx));
    p.setPen(w.labelColor);
    for (size_t i = 0; i < w.pockets.size(); ++i) {
        p.save();
        p.rotate(double(i) * step);
        // The box sits near the rim, 0.93 radius above the centre, and the rotation above carries
        // it to its pocket.
        const QRectF box(-fontPx * 1.2, -r * 0.93, fontPx * 2.4, fontPx * 1.3);
        p.drawText(box, Qt::AlignCenter, w.pockets[i].label);
        p.restore();
    }
    // Cone and hub.
    QRadialGradient cone(QPointF(0, 0), ring);
    cone.setColorAt(0.0, QColor(0xd8, 0xb0, 0x5a));
    cone.setColorAt(0.55, QColor(0x7a, 0x4a, 0x1c));
    cone.setColorAt(1.0, QColor(0x3a, 0x20, 0x0c));
    p.setPen(QPen(w.rimColor, std::max(1.0, r * 0.012)));
    p.setBrush(cone);
    p.drawEllipse(QPointF(0, 0), ring, ring);
    // A hub radius of zero or less draws neither the hub nor its spokes.
    if (w.hubRadius > 0) {
        QRadialGradient hub(QPointF(-w.hubRadius * 0.3, -w.hubRadius * 0.3), w.hubRadius * 1.3);
        hub.setColorAt(0.0, QColor(0xff, 0xf1, 0xc4));
        hub.setColorAt(1.0, QColor(0xa8, 0x7b, 0x2c));
        p.setBrush(hub);
        p.drawEllipse(QPointF(0, 0), w.hubRadius, w.hubRadius);
        // Spokes, so that the turning of the hub is visible.
        p.setPen(QPen(QColor(0x5a, 0x3a, 0x10), std::max(1.0, r * 0.015), Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i)
            p.drawLine(polar(i * 90.0, w.hubRadius * 0.35), polar(i * 90.0, ring * 0.92));
    }
}

// Fills the background and a rim ring out to 1.09 radius. It is drawn into both cached pictures,
// so the corners of the disc picture match the surround.
void drawFrame(QPainter &p, const ArtboardDesc &a)
{
    p.fillRect(QRectF(QPointF(0, 0), a.size), a.background);
    const WheelShape &w = a.wheel;
    const double outer = w.radius * 1.09;
    QRadialGradient rim(w.center, outer);
    rim.setColorAt(0.85, w.rimColor.darker(160));
    rim.setColorAt(0.93, w.rimColor.lighter(130));
    rim.setColorAt(1.0, w.rimColor.darker(200));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawEllipse(w.center, outer, outer);
}

// Maps a circle given in artboard units into the fitted rectangle and returns its bounding square.
QRectF scaledAround(const QPointF &centre, double radius, const QRectF &fit, double scale)
{
    const QPointF c = fit.topLeft() + centre * scale;
    return {c.x() - radius * scale, c.y() - radius * scale, 2 * radius * scale, 2 * radius * scale};
}

void drawLights(QPainter &p, const WheelShape &w, double opacity)
{
    // With no lamps or no opacity nothing is drawn. Otherwise lamp i sits at 360 × i / lights on a
    // circle of 1.045 radius.
    if (w.lights <= 0 || opacity <= 0)
        return;
    const double dot = w.radius * 0.018;
    p.setPen(Qt::NoPen);
    QColor lamp(0xff, 0xe0, 0x82);
    lamp.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    p.setBrush(lamp);
    for (int i = 0; i < w.lights; ++i)
        p.drawEllipse(w.center + polar(360.0 * i / w.lights, w.radius * 1.045), dot, dot);
}

void drawPointer(QPainter &p, const WheelShape &w)
{
    const double s = w.radius * 0.07;
    // The tip is just inside the rim at the top, and the arrow points down onto the pockets.
    const QPointF tip = w.center + QPointF(0, -w.radius * 0.985);
    QPolygonF arrow;
    arrow << tip << tip + QPointF(-s, -s * 2.2) << tip + QPointF(s, -s * 2.2);
    p.setPen(QPen(QColor(0x3a, 0x20, 0x0c), std::max(1.0, s * 0.15)));
    p.setBrush(QColor(0xff, 0xd5, 0x4f));
    p.drawPolygon(arrow);
}

// The item is drawn around `c` at a size set by the band height `h`. Any kind other than text,
// tree, dollar or coins falls through to the blank dots.
void drawBandItem(QPainter &p, const BandItem &item, const QPointF &c, double h)
{
    p.setPen(Qt::NoPen);
    p.setBrush(item.color);
    if (item.kind == QLatin1String("text")) {
        p.setFont(labelFont(h * 0.62));
        p.setPen(item.color);
        p.drawText(QRectF(c.x() - h, c.y() - h / 2, 2 * h, h), Qt::AlignCenter, item.label);
    } else if (item.kind == QLatin1String("tree")) {
        for (int i = 0; i < 3; ++i) {
            const double top = c.y() - h * 0.4 + i * h * 0.17;
            const double half = h * (0.16 + 0.06 * i);
            p.drawPolygon(QPolygonF{{c.x(), top}, {c.x() - half, top + h * 0.28}, {c.x() + half, top + h * 0.28}});
        }
        p.setBrush(QColor(0x6d, 0x4c, 0x41));
        p.drawRect(QRectF(c.x() - h * 0.05, c.y() + h * 0.22, h * 0.1, h * 0.16));
    } else if (item.kind == QLatin1String("dollar")) {
        p.drawEllipse(c, h * 0.36, h * 0.36);
        p.setFont(labelFont(h * 0.5));
        p.setPen(Qt::white);
        p.drawText(QRectF(c.x() - h / 2, c.y() - h / 2, h, h), Qt::AlignCenter, QStringLiteral("$"));
    } else if (item.kind == QLatin1String("coins")) {
        p.setPen(QPen(item.color.darker(170), std::max(1.0, h * 0.02)));
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPointF(c.x(), c.y() + h * 0.25 - i * h * 0.14), h * 0.3, h * 0.1);
    } else { // blank: three quiet dots
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(c.x() + i * h * 0.22, c.y()), h * 0.05, h * 0.05);
    }
}

void drawBand(QPainter &p, const Band &band, const Pose &pose)
{
    if (band.items.empty())
        return;
    const double opacity = std::clamp(at(pose, Property::BandOpacity), 0.0, 1.0);
    if (opacity <= 0)
        return;
    p.save();
    p.setOpacity(opacity);
    const QRectF r = band.rect;
    const double h = r.height();
    p.setPen(QPen(QColor(0xff, 0xd5, 0x4f), std::max(1.0, h * 0.04)));
    p.setBrush(band.color);
    p.drawRoundedRect(r, h * 0.25, h * 0.25);
    p.setClipRect(r.adjusted(h * 0.06, h * 0.06, -h * 0.06, -h * 0.06));
    // The strip of items, item i centred when the offset is i; it wraps around.
    const int n = int(band.items.size());
    const double offset = at(pose, Property::BandOffset);
    const double itemWidth = h * 1.6;
    // These bounds cover half the band width in items on each side of the offset, plus one extra.
    // Example: height 150 and width 600 give item width 240 and ceil(1.25) = 2, so offset 3.4
    // draws items 0 to 7.
    const int first = int(std::floor(offset)) - int(std::ceil(r.width() / itemWidth / 2)) - 1;
    const int last = int(std::ceil(offset)) + int(std::ceil(r.width() / itemWidth / 2)) + 1;
    const double scale = std::max(0.0, at(pose, Property::BandScale));
    for (int i = first; i <= last; ++i) {
        // The index wraps even below zero. For example, i = -1 with n = 4 gives ((-1 % 4) + 4) % 4
        // = 3.
        const BandItem &item = band.items[size_t(((i % n) + n) % n)];
        // Item i is centred when the offset equals i; a fractional offset places it partway
        // across.
        const QPointF c(r.center().x() + (i - offset) * itemWidth, r.center().y());
        p.save();
        p.translate(c);
        p.scale(scale, scale);
        drawBandItem(p, item, QPointF(0, 0), h);
        p.restore();
    }
    p.restore();
}

} // namespace

QRectF ArtboardRenderer::fitRect(const QSizeF &artboard, const QRectF &target)
{
    // The artboard is scaled to fit inside the target with its aspect ratio kept, then centred.
    const QSizeF fitted = artboard.scaled(target.size(), Qt::KeepAspectRatio);
    return {target.center().x() - fitted.width() / 2, target.center().y() - fitted.height() / 2, fitted.width(),
            fitted.height()};
}

void ArtboardRenderer::prepare(const ArtboardDesc &desc, double scale, double dpr)
{
    // The pictures are reused while the same description object, scale and ratio come back. Any
    // change redraws both and drops the half-size disc.
    if (cachedFor_ == &desc && qFuzzyCompare(cachedScale_, scale) && qFuzzyCompare(cachedDpr_, dpr))
        return;
    cachedFor_ = &desc;
    cachedScale_ = scale;
    cachedDpr_ = dpr;
    const double px = scale * dpr;

    coarseDisc_ = QImage();
    // The frame is sized in device pixels, at least 1 × 1, and carries the pixel ratio so it draws
    // at its logical size.
    frame_ = QImage((desc.size * px).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    frame_.setDevicePixelRatio(dpr);
    frame_.fill(Qt::transparent);
    {
        QPainter p(&frame_);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        drawFrame(p, desc);
    }

    // Opaque, so that turning it copies pixels without blending; the rim around the pockets is
    // round, so it looks the same at any angle.
    const int side = std::max(1, int(std::ceil(desc.wheel.radius * kDiscPicture * 2 * px)));
    disc_ = QImage(side, side, QImage::Format_RGB32);
    disc_.fill(Qt::black);
    {
        QPainter p(&disc_);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // The wheel's centre goes to the picture's centre. The frame is drawn shifted, so the rim
        // ring fills the picture's corners behind the disc.
        p.translate(side / 2.0, side / 2.0);
        p.scale(px, px);
        p.save();
        p.translate(-desc.wheel.center);
        drawFrame(p, desc);
        p.restore();
        drawDisc(p, desc.wheel);
    }
}

bool ArtboardRenderer::turnDisc(QPainter &painter, QPointF centre, double rotation, const QRegion &region,
                                Filter filter)
{
    const QTransform &world = painter.worldTransform();
    const double dpr = cachedDpr_;
    // The strip path needs a plain whole-pixel translation and a whole pixel ratio of at least 1.
    // Otherwise it returns false, and render falls back to the textured circle.
    if (world.type() > QTransform::TxTranslate || world.dx() != std::floor(world.dx()) ||
        world.dy() != std::floor(world.dy()) || dpr != std::floor(dpr) || dpr < 1)
        return false;
    const int ratio = int(dpr);
    const bool coarse = filter == Filter::Coarse;
    if (coarse && coarseDisc_.isNull())
        coarseDisc_ = disc_.scaled((disc_.size() + QSize(1, 1)) / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect box = region.boundingRect();
    const QSize stripSize(box.width() * ratio, kStripRows * ratio);
    // The strips only ever grow, and they are reused while big enough.
    if (strip_.width() < stripSize.width() || strip_.height() < stripSize.height())
        strip_ = QImage(stripSize, QImage::Format_RGB32);
    if (coarse && (coarseStrip_.width() * 2 < stripSize.width() || coarseStrip_.height() * 2 < stripSize.height()))
        coarseStrip_ = QImage((stripSize + QSize(1, 1)) / 2, QImage::Format_RGB32);
    // The region's bounding box is walked in bands of kStripRows. Only the part of the region
    // inside each band is turned and drawn, and bands with none are skipped.
    for (int top = box.top(); top <= box.bottom(); top += kStripRows) {
        const QRect band(box.left(), top, box.width(), std::min(kStripRows, box.bottom() + 1 - top));
        const QRect part = (region & band).boundingRect();
        if (part.isEmpty())
            continue;
        const QRect pixels((part.topLeft() - band.topLeft()) * ratio, part.size() * ratio);
        // The wheel centre, in the strip's device pixels.
        const QPointF at = (centre - QPointF(band.topLeft())) * dpr;
        if (coarse) {
            // Every other row and column turned from the half-size picture, then each pixel doubled.
            const QRect half(QPoint(pixels.left() / 2, pixels.top() / 2),
                             QPoint(pixels.right() / 2, pixels.bottom() / 2));
            // The scale corrects for the rounding up of the half-size picture: 891 / 2 / 446 ≈
            // 0.9989.
            turnInto(coarseStrip_, half, coarseDisc_, at / 2, rotation, double(disc_.width()) / 2 / coarseDisc_.width(),
                     false);
            doublePixels(strip_, pixels, coarseStrip_);
        } else {
            turnInto(strip_, pixels, disc_, at, rotation, 1.0, filter == Filter::Smooth);
        }
        // Only the region shows: the painter's clip is the region.
        painter.drawImage(QRectF(part), strip_, QRectF(pixels));
    }
    return true;
}

// Each even row, and the first row, reads half-size row y / 2 and writes every source pixel twice,
// handling an odd first column and a lone last column. Each later odd row copies the already
// doubled row above it. The code treats strides as four-byte pixels.
void ArtboardRenderer::doublePixels(QImage &strip, const QRect &pixels, const QImage &half)
{
    uchar *bits = strip.bits();
    const qsizetype stride = strip.bytesPerLine();
    const int left = pixels.left();
    const int right = pixels.right();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        auto *to = reinterpret_cast<quint32 *>(bits + y * stride);
        if ((y & 1) && y > pixels.top()) { // the row above, again
            std::memcpy(to + left, to - stride / 4 + left, size_t(right + 1 - left) * 4);
            continue;
        }
        const auto *from = reinterpret_cast<const quint32 *>(half.constScanLine(y / 2));
        int x = left;
        if (x & 1)
            to[x] = from[x / 2], ++x;
        for (; x < right; x += 2)
            to[x] = to[x + 1] = from[x / 2];
        if (x == right)
            to[x] = from[x / 2];
    }
}

void ArtboardRenderer::turnInto(QImage &strip, const QRect &pixels, const QImage &disc, QPointF at, double rotation,
                                double scale, bool smooth)
{
    // A strip has too few rows for the raster engine to share it out among threads, and its clip
    // is one rectangle: the turn costs its pixels and nothing more.
    QPainter turn(&strip);
    // Source mode overwrites the strip outright. The disc picture is opaque, so nothing is left to
    // blend.
    turn.setCompositionMode(QPainter::CompositionMode_Source);
    turn.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    turn.setClipRect(pixels);
    turn.translate(at);
    turn.rotate(rotation);
    turn.scale(scale, scale);
    // The picture's centre is placed at `at`, turned by `rotation`, and scaled.
    turn.translate(-disc.width() / 2.0, -disc.height() / 2.0);
    turn.drawImage(QPointF(0, 0), disc);
}

void ArtboardRenderer::render(QPainter &painter, const Artboard &artboard, const QRectF &target)
{
    render(painter, artboard.description(), artboard.pose(), target);
}

QRectF ArtboardRenderer::discBounds(const ArtboardDesc &desc, const QRectF &target)
{
    // The disc circle at kDiscClip radius, in target coordinates. It is empty when the fitted
    // rectangle is empty.
    const QRectF fit = fitRect(desc.size, target);
    if (fit.isEmpty())
        return {};
    return scaledAround(desc.wheel.center, desc.wheel.radius * kDiscClip, fit, fit.width() / desc.size.width());
}

QRectF ArtboardRenderer::lampsBounds(const ArtboardDesc &desc, const QRectF &target)
{
    const QRectF fit = fitRect(desc.size, target);
    if (fit.isEmpty() || desc.wheel.lights <= 0)
        return {};
    // The lamp circle is at 1.045 radius and each lamp is 0.018 radius wide, plus a pixel of
    // slack.
    const double reach = desc.wheel.radius * (1.045 + 0.018);
    return scaledAround(desc.wheel.center, reach, fit, fit.width() / desc.size.width()).adjusted(-1, -1, 1, 1);
}

QRectF ArtboardRenderer::bandBounds(const ArtboardDesc &desc, const QRectF &target)
{
    const QRectF fit = fitRect(desc.size, target);
    if (fit.isEmpty() || desc.band.items.empty())
        return {};
    const double scale = fit.width() / desc.size.width();
    const QRectF r = desc.band.rect;
    // The outline pen has the same width drawBand uses, so the outset covers the stroke plus a
    // pixel.
    const double pen = std::max(1.0, r.height() * 0.04);
    return QRectF(fit.topLeft() + r.topLeft() * scale, r.size() * scale)
        .adjusted(-pen * scale - 1, -pen * scale - 1, pen * scale + 1, pen * scale + 1);
}

void ArtboardRenderer::render(QPainter &painter, const ArtboardDesc &desc, const Pose &pose, const QRectF &target,
                              int parts, Filter filter, const QRegion &region)
{
    const QRectF fit = fitRect(desc.size, target);
    if (fit.isEmpty())
        return;
    const double scale = fit.width() / desc.size.width();
    // Without a paint device the ratio is taken as 1.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    prepare(desc, scale, dpr);

    const WheelShape &w = desc.wheel;
    const double rotation = at(pose, Property::WheelRotation);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (parts & Surround)
        painter.drawImage(fit.topLeft(), frame_);

    const QPointF centre = fit.topLeft() + w.center * scale;
    // Strips are used only when exactly the Disc part is drawn and a region is given. The && stops
    // turnDisc from being called in any other case.
    const bool turned = parts == Disc && !region.isEmpty() && turnDisc(painter, centre, rotation, region, filter);
    if ((parts & Disc) && !turned) {
        // The cached disc as a texture turned about the wheel's centre: only the circle is filled.
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(rotation);
        // The picture is in device pixels, so 1 / dpr brings it back to logical units before
        // centring it.
        turn.scale(1.0 / dpr, 1.0 / dpr);
        turn.translate(-disc_.width() / 2.0, -disc_.height() / 2.0);
        QBrush texture(disc_);
        texture.setTransform(turn);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false); // the clip's edge lies on the round rim
        painter.setRenderHint(QPainter::SmoothPixmapTransform, filter == Filter::Smooth);
        painter.setPen(Qt::NoPen);
        painter.setBrush(texture);
        const QRectF circle = discBounds(desc, target);
        // Drawing the Disc part alone fills a rect a little larger than the circle, since the view
        // clips to its circle. With other parts it fills the circle itself.
        if (parts == Disc)
            painter.drawRect(circle.adjusted(-2, -2, 2, 2)); // the view clips to its circle
        else
            painter.drawEllipse(circle);
        painter.restore();
    }

    // From here on the painter works in artboard units.
    painter.translate(fit.topLeft());
    painter.scale(scale, scale);

    // The pocket index is rounded. -1 or any index outside the pockets draws no highlight.
    const int highlight = int(std::lround(at(pose, Property::WheelHighlight)));
    const double glow = std::clamp(at(pose, Property::HighlightOpacity), 0.0, 1.0);
    if ((parts & Disc) && highlight >= 0 && highlight < int(w.pockets.size()) && glow > 0) {
        painter.save();
        painter.translate(w.center);
        painter.rotate(rotation);
        const double step = w.pocketAngle();
        const double centre = highlight * step;
        painter.setOpacity(glow);
        painter.setBrush(QColor(255, 255, 255, 110));
        painter.setPen(QPen(QColor(0xff, 0xd5, 0x4f), w.radius * 0.02));
        painter.drawPath(wedge(centre - step / 2, centre + step / 2, w.radius * 0.72, w.radius));
        painter.restore();
    }

    if (parts & Surround)
        drawLights(painter, w, at(pose, Property::LightsOpacity));

    const double ballOpacity = std::clamp(at(pose, Property::BallOpacity), 0.0, 1.0);
    if ((parts & Disc) && w.ball && ballOpacity > 0) {
        // The ball's angle is measured from the pointer, not the wheel, so its place does not
        // depend on rotation.
        const QPointF c = w.center + polar(at(pose, Property::BallAngle), w.radius * at(pose, Property::BallRadius));
        QRadialGradient ball(c - QPointF(w.radius * 0.008, w.radius * 0.008), w.radius * 0.03);
        ball.setColorAt(0, Qt::white);
        ball.setColorAt(1, QColor(0xb0, 0xb0, 0xb0));
        painter.setOpacity(ballOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ball);
        painter.drawEllipse(c, w.radius * 0.028, w.radius * 0.028);
        // Opacity goes back to 1 so the pointer and band that follow are drawn unfaded.
        painter.setOpacity(1.0);
    }

    // The pointer and band are drawn whatever parts were asked for.
    drawPointer(painter, w);
    drawBand(painter, desc.band, pose);
    painter.restore();
}

} // namespace tarvo::anim
