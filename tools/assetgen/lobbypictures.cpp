// The pictures of the login screen and the lobby: close and refresh buttons, the four game
// cards and the logo.
#include "assetgen.h"
#include "painting.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QSet>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

using assetgen::canvas;
using assetgen::glow;

QFont display(double pixelSize, int weight = QFont::Black) { return assetgen::displayFont(pixelSize, weight); }

// Gold text with a dark outline and a soft glow.
void goldText(QPainter &p, const QRectF &box, const QString &text, double size, double spacing = 0)
{
    QFont f = display(size);
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    QPainterPath path;
    const QFontMetricsF fm(f);
    const double w = fm.horizontalAdvance(text);
    // Lays the text out as a path centred in box: x starts half the advance left of the centre,
    // and the baseline sits at centre + (ascent − descent)/2, so the glyphs' visible height
    // straddles the centre line.
    path.addText(box.center().x() - w / 2, box.center().y() + fm.ascent() / 2 - fm.descent() / 2, f, text);
    // Six strokes from widest to narrowest (18 px down to 3 px), each at alpha 18, so the overlaps
    // stack into a glow that is brightest close to the letters.
    for (int i = 6; i >= 1; --i) {
        p.setPen(QPen(QColor(255, 170, 40, 18), i * 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    // The outline is 9% of the size and is drawn before the fill, so the fill covers its inner
    // half and only the outer edge shows.
    p.setPen(QPen(QColor(60, 25, 0), size * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    // The gold spans a band one text size tall around the box centre; for example, size 70 at
    // centre y 80 runs from 45 to 115.
    p.setBrush(assetgen::goldGradient(box.center().y() - size / 2, box.center().y() + size / 2));
    p.drawPath(path);
}

void sparkles(QPainter &p, const QRectF &area, int count, quint32 seed)
{
    // A fixed seed makes every run scatter the same points, so regenerated pictures come out
    // identical.
    QRandomGenerator rng(seed);
    for (int i = 0; i < count; ++i) {
        const QPointF c(area.left() + rng.bounded(area.width()), area.top() + rng.bounded(area.height()));
        // The radius falls in [1, 4); the glow reaches four times that and the core dot 0.6 times
        // it.
        const double r = 1 + rng.bounded(3.0);
        glow(p, c, r * 4, QColor(255, 240, 200, 90));
        // glow has just set the pen to none, so the dot is drawn without an outline.
        p.setBrush(QColor(255, 255, 240, 230));
        p.drawEllipse(c, r * 0.6, r * 0.6);
    }
}

// A casino chip seen from above.
void chip(QPainter &p, QPointF c, double r, QColor base, double angle)
{
    // save/restore wrap the translate and rotate, so the caller's transform is unchanged
    // afterwards; everything below is relative to the chip centre.
    p.save();
    p.translate(c);
    p.rotate(angle);
    // The shadow offset (3, 6) is applied in the rotated frame, so it turns with the chip's angle.
    glow(p, QPointF(3, 6), r * 1.25, QColor(0, 0, 0, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(base);
    p.drawEllipse(QPointF(), r, r);
    p.setBrush(Qt::white);
    // Six edge stripes 60° apart; each rectangle starts at the rim (−r) and reaches 24% of r
    // inward.
    for (int i = 0; i < 6; ++i) {
        p.save();
        p.rotate(i * 60);
        p.drawRect(QRectF(-r * 0.13, -r, r * 0.26, r * 0.24));
        p.restore();
    }
    p.setPen(QPen(QColor(255, 255, 255, 180), r * 0.04, Qt::DashLine));
    p.setBrush(base.darker(115));
    p.drawEllipse(QPointF(), r * 0.66, r * 0.66);
    // The highlight is centred up and left of the middle and reaches past the rim; it is drawn
    // last so it brightens everything beneath it.
    QRadialGradient shine(QPointF(-r * 0.3, -r * 0.4), r * 1.2);
    shine.setColorAt(0, QColor(255, 255, 255, 90));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(QPointF(), r, r);
    p.restore();
}

// A number wheel with `labels` around it, segments alternating through `colours`.
void wheel(QPainter &p, QPointF c, double r, const QStringList &labels, const QList<QColor> &colours, double turn)
{
    // There are n segments of 360/n degrees each; colours cycle by index modulo their count, so 10
    // labels with 5 colours use each colour twice.
    const int n = int(labels.size());
    glow(p, c, r * 1.35, QColor(255, 190, 60, 110));
    // Gold rim with studs.
    QRadialGradient rim(c, r * 1.08);
    rim.setColorAt(0.88, QColor(120, 70, 10));
    rim.setColorAt(0.94, QColor(255, 214, 110));
    rim.setColorAt(1.0, QColor(140, 80, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawEllipse(c, r * 1.08, r * 1.08);
    const double step = 360.0 / n;
    for (int i = 0; i < n; ++i) {
        QPainterPath seg;
        seg.moveTo(c);
        // Qt arc angles run counter-clockwise from 3 o'clock. 90 − turn − i·step therefore starts
        // segment i at 12 o'clock shifted clockwise by turn, and the negative span sweeps
        // clockwise. For example, with n = 10 and turn 8, segment 0 runs from 82° to 46°.
        seg.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90 - turn - i * step, -step);
        seg.closeSubpath();
        QRadialGradient fill(c, r);
        const QColor col = colours[i % colours.size()];
        fill.setColorAt(0.2, col.darker(160));
        fill.setColorAt(1.0, col);
        p.setBrush(fill);
        p.setPen(QPen(QColor(255, 220, 130), r * 0.012));
        p.drawPath(seg);
    }
    for (int i = 0; i < n; ++i) {
        // The label angle is measured clockwise from 12 o'clock at the middle of each segment,
        // matching the arcs. sin gives x and −cos gives y because screen y grows downward.
        const double a = (turn + (i + 0.5) * step) * kPi / 180.0;
        const QPointF at(c.x() + std::sin(a) * r * 0.80, c.y() - std::cos(a) * r * 0.80);
        p.save();
        p.translate(at);
        // Rotating by the same angle makes each label read outward along its own radius.
        p.rotate(turn + (i + 0.5) * step);
        // Wheels with more than 20 labels (both roulette wheels) get a font about half as large,
        // so the labels fit their narrower segments.
        p.setFont(display(r * (n > 20 ? 0.085 : 0.16), QFont::Bold));
        p.setPen(Qt::white);
        p.drawText(QRectF(-r * 0.2, -r * 0.1, r * 0.4, r * 0.2), Qt::AlignCenter, labels[i]);
        p.restore();
    }
    // Studs sit on the segment boundaries (angle i·step), on the gold rim at 1.04 r.
    for (int i = 0; i < n; ++i) {
        const double a = (turn + i * step) * kPi / 180.0;
        const QPointF stud(c.x() + std::sin(a) * r * 1.04, c.y() - std::cos(a) * r * 1.04);
        glow(p, stud, r * 0.05, QColor(255, 255, 220, 200));
    }
    // Hub.
    QRadialGradient hub(c - QPointF(r * 0.05, r * 0.05), r * 0.32);
    // The hub gradient's centre is shifted up and left by 5% of r, which gives a lit look.
    hub.setColorAt(0, QColor(255, 240, 180));
    hub.setColorAt(0.5, QColor(220, 150, 30));
    hub.setColorAt(1, QColor(90, 50, 5));
    p.setPen(QPen(QColor(255, 225, 140), r * 0.02));
    p.setBrush(hub);
    p.drawEllipse(c, r * 0.30, r * 0.30);
    // The dark centre dot is drawn last, over the hub.
    p.setBrush(QColor(60, 30, 0, 160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, r * 0.12, r * 0.12);
}

void pointer(QPainter &p, QPointF tip, double size)
{
    // The tip is at tip and the base is size wide, size above it, so the triangle points down at
    // the wheel.
    QPainterPath tri;
    tri.moveTo(tip);
    tri.lineTo(tip + QPointF(-size * 0.5, -size));
    tri.lineTo(tip + QPointF(size * 0.5, -size));
    tri.closeSubpath();
    QLinearGradient g(tip + QPointF(-size, 0), tip + QPointF(size, 0));
    g.setColorAt(0, QColor(255, 240, 180));
    g.setColorAt(1, QColor(200, 120, 10));
    p.setPen(QPen(QColor(90, 40, 0), size * 0.08));
    p.setBrush(g);
    p.drawPath(tri);
}

QImage cardBackground(int side, QColor inner, QColor outer)
{
    // An opaque base: the canvas is filled black instead of transparent, then fully covered by the
    // radial gradient.
    QImage image = canvas(side, side, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient bg(QPointF(side / 2.0, side * 0.55), side * 0.8);
    bg.setColorAt(0, inner);
    bg.setColorAt(1, outer);
    p.fillRect(image.rect(), bg);
    // Sunburst rays.
    p.save();
    p.translate(side / 2.0, side * 0.58);
    // 24 rotations of 15° make one full turn, so the rays cover every direction; alternate rays
    // get alpha 10 and 4.
    for (int i = 0; i < 24; ++i) {
        p.rotate(15);
        QPainterPath ray;
        ray.moveTo(0, 0);
        ray.lineTo(-side * 0.06, -side);
        ray.lineTo(side * 0.06, -side);
        ray.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, i % 2 ? 10 : 4));
        p.drawPath(ray);
    }
    p.restore();
    // Seeding from the inner colour gives each card its own sparkle pattern, the same on every
    // run.
    sparkles(p, QRectF(0, 0, side, side), 40, quint32(inner.rgb()));
    return image;
}

void vignette(QPainter &p, int side)
{
    QRadialGradient v(QPointF(side / 2.0, side / 2.0), side * 0.75);
    // Transparent out to 60% of a 0.75·side radius, then darkening toward alpha 170, so only the
    // outer part of the card dims.
    v.setColorAt(0.6, QColor(0, 0, 0, 0));
    v.setColorAt(1.0, QColor(0, 0, 0, 170));
    p.fillRect(QRectF(0, 0, side, side), v);
}

QImage wheelCard(const QString &title, QColor inner, QColor outer, const QList<QColor> &segments, double turn,
                 const QString &badge)
{
    // A fixed 640-pixel square; every position below is a fraction of it.
    const int side = 640;
    QImage image = cardBackground(side, inner, outer);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QStringList numbers;
    for (int i = 0; i < 10; ++i)
        numbers << QString::number(i);
    wheel(p, QPointF(side / 2.0, side * 0.60), side * 0.30, numbers, segments, turn);
    // The pointer tip sits 8 px inside the wheel's top edge: 384 − 192 + 8 = 200.
    pointer(p, QPointF(side / 2.0, side * 0.60 - side * 0.30 + 8), side * 0.07);
    chip(p, QPointF(side * 0.13, side * 0.86), side * 0.075, QColor(200, 30, 40), 12);
    chip(p, QPointF(side * 0.87, side * 0.84), side * 0.075, QColor(20, 110, 200), -20);
    chip(p, QPointF(side * 0.80, side * 0.93), side * 0.06, QColor(30, 150, 60), 40);
    // Multiplier badge.
    const QRectF b(side * 0.70, side * 0.17, side * 0.22, side * 0.12);
    glow(p, b.center(), side * 0.13, QColor(255, 60, 120, 120));
    QLinearGradient bf(b.topLeft(), b.bottomLeft());
    bf.setColorAt(0, QColor(255, 90, 150));
    bf.setColorAt(1, QColor(170, 0, 70));
    p.setPen(QPen(QColor(255, 220, 240), 3));
    p.setBrush(bf);
    // A corner radius of half the height gives the badge rounded pill ends.
    p.drawRoundedRect(b, b.height() / 2, b.height() / 2);
    p.setFont(display(side * 0.055));
    p.setPen(Qt::white);
    p.drawText(b, Qt::AlignCenter, badge);
    goldText(p, QRectF(0, side * 0.04, side, side * 0.16), title, side * 0.11, 4);
    // The vignette comes last so it also darkens the title and the chips.
    vignette(p, side);
    return image;
}

QImage rouletteCard(const QString &title, bool doubleZero, QColor inner, QColor outer, double turn)
{
    const int side = 640;
    QImage image = cardBackground(side, inner, outer);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // European or American order of pockets.
    static const int european[] = {0, 32, 15, 19, 4, 21, 2, 25, 17, 34, 6, 27, 13, 36, 11, 30, 8, 23, 10,
                                   5, 24, 16, 33, 1, 20, 14, 31, 9, 22, 18, 29, 7, 28, 12, 35, 3, 26};
    // The −1 entry stands for the double zero; the label loop below turns negative values into
    // "00".
    static const int american[] = {0, 28, 9, 26, 30, 11, 7, 20, 32, 17, 5, 22, 34, 15, 3, 24, 36, 13, 1,
                                   -1, 27, 10, 25, 29, 12, 8, 19, 31, 18, 6, 21, 33, 16, 4, 23, 35, 14, 2};
    static const QSet<int> red{1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
    QStringList labels;
    QList<QColor> colours;
    // 37 pockets for single zero and 38 for double zero, each matching the length of its array.
    const int n = doubleZero ? 38 : 37;
    for (int i = 0; i < n; ++i) {
        const int v = doubleZero ? american[i] : european[i];
        labels << (v < 0 ? QStringLiteral("00") : QString::number(v));
        // Zero and double zero (v ≤ 0) are green, members of red are red, and all other pockets
        // are near-black.
        colours << (v <= 0 ? QColor(20, 140, 60) : red.contains(v) ? QColor(200, 20, 30) : QColor(25, 25, 30));
    }
    wheel(p, QPointF(side / 2.0, side * 0.60), side * 0.31, labels, colours, turn);
    // The ball.
    const double a = (turn + 40) * kPi / 180.0;
    const QPointF ball(side / 2.0 + std::sin(a) * side * 0.31 * 0.63, side * 0.60 - std::cos(a) * side * 0.31 * 0.63);
    glow(p, ball, side * 0.03, QColor(255, 255, 255, 160));
    // The highlight centre is 3 px up and left of the ball's centre, so the ball looks lit from
    // the top left.
    QRadialGradient bf(ball - QPointF(3, 3), side * 0.018);
    bf.setColorAt(0, Qt::white);
    bf.setColorAt(1, QColor(170, 170, 180));
    p.setBrush(bf);
    p.setPen(Qt::NoPen);
    p.drawEllipse(ball, side * 0.016, side * 0.016);
    chip(p, QPointF(side * 0.12, side * 0.88), side * 0.075, QColor(120, 40, 180), 25);
    chip(p, QPointF(side * 0.88, side * 0.87), side * 0.075, QColor(230, 120, 0), -10);
    goldText(p, QRectF(0, side * 0.04, side, side * 0.16), title, side * 0.11, 4);
    p.setFont(display(side * 0.045, QFont::Bold));
    p.setPen(QColor(255, 235, 190, 220));
    p.drawText(QRectF(0, side * 0.18, side, side * 0.07), Qt::AlignCenter,
               doubleZero ? QStringLiteral("DOUBLE ZERO ROULETTE") : QStringLiteral("SINGLE ZERO ROULETTE"));
    vignette(p, side);
    return image;
}

QImage closeIcon()
{
    QImage image = canvas(128, 128);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 5; i >= 1; --i) {
        // Five soft strokes from 44 px down to 20 px wide, each at alpha 22, glow under the 14 px
        // cross drawn next.
        p.setPen(QPen(QColor(255, 80, 80, 22), 14 + i * 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(36, 36), QPointF(92, 92));
        p.drawLine(QPointF(92, 36), QPointF(36, 92));
    }
    QLinearGradient g(0, 30, 0, 98);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(255, 200, 200));
    p.setPen(QPen(QBrush(g), 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(36, 36), QPointF(92, 92));
    p.drawLine(QPointF(92, 36), QPointF(36, 92));
    return image;
}

QImage refreshIcon()
{
    QImage image = canvas(128, 128);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(26, 26, 76, 76);
    for (int i = 4; i >= 1; --i) {
        p.setPen(QPen(QColor(255, 200, 80, 25), 12 + i * 6, Qt::SolidLine, Qt::RoundCap));
        // drawArc takes sixteenths of a degree: the arc starts at 60° and sweeps 290°
        // counter-clockwise, leaving a 70° gap.
        p.drawArc(ring, 60 * 16, 290 * 16);
    }
    QConicalGradient g(ring.center(), 90);
    g.setColorAt(0, QColor(255, 236, 160));
    g.setColorAt(1, QColor(240, 160, 30));
    p.setPen(QPen(QBrush(g), 12, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring, 60 * 16, 290 * 16);
    // Arrow head at the arc's start (60°).
    const double a = 60 * kPi / 180.0;
    // 38 is half the 76-pixel ring, so end lies on the ring at 60°; y is subtracted because arc
    // angles rise counter-clockwise while screen y grows downward.
    const QPointF end(ring.center().x() + std::cos(a) * 38, ring.center().y() - std::sin(a) * 38);
    QPainterPath head;
    head.moveTo(end + QPointF(-24, -6));
    head.lineTo(end + QPointF(10, -16));
    head.lineTo(end + QPointF(2, 18));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 226, 140));
    p.drawPath(head);
    return image;
}

QImage logo()
{
    const int w = 1400, h = 800;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(w / 2.0, h * 0.46);
    // A wide purple halo behind the whole mark, centred slightly above the middle.
    glow(p, c, h * 0.55, QColor(120, 50, 255, 70));
    // A ring of light behind the wordmark.
    p.setPen(QPen(QColor(255, 200, 90, 150), 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, h * 0.36, h * 0.36);
    p.setPen(QPen(QColor(255, 200, 90, 60), 2));
    p.drawEllipse(c, h * 0.41, h * 0.41);
    // 36 small lights, 10° apart, on the inner ring; alternate ones are brighter.
    for (int i = 0; i < 36; ++i) {
        const double a = i * 10 * kPi / 180.0;
        glow(p, c + QPointF(std::cos(a), std::sin(a)) * h * 0.36, 9, QColor(255, 240, 190, i % 2 ? 140 : 220));
    }
    // Crown.
    QPainterPath crown;
    // The crown is sized from h: 208 by 112 px, starting 112 px from the top.
    const double cw = h * 0.26, ch = h * 0.14, top = h * 0.14;
    crown.moveTo(c.x() - cw / 2, top + ch);
    crown.lineTo(c.x() - cw / 2, top + ch * 0.25);
    crown.lineTo(c.x() - cw / 4, top + ch * 0.6);
    crown.lineTo(c.x(), top);
    crown.lineTo(c.x() + cw / 4, top + ch * 0.6);
    crown.lineTo(c.x() + cw / 2, top + ch * 0.25);
    crown.lineTo(c.x() + cw / 2, top + ch);
    crown.closeSubpath();
    QLinearGradient cg(0, top, 0, top + ch);
    cg.setColorAt(0, QColor(255, 246, 190));
    cg.setColorAt(1, QColor(220, 140, 20));
    p.setPen(QPen(QColor(90, 40, 0), 4));
    p.setBrush(cg);
    p.drawPath(crown);
    for (double dx : {-0.5, 0.0, 0.5})
        glow(p, QPointF(c.x() + dx * cw, dx == 0.0 ? top : top + ch * 0.25), 14, QColor(255, 255, 230, 230));
    goldText(p, QRectF(0, h * 0.34, w, h * 0.26), QStringLiteral("TARVO"), h * 0.24, 18);
    // The font is set first and then read back, so the letter spacing is added to the painter's
    // current font.
    p.setFont(display(h * 0.055, QFont::Bold));
    QFont f = p.font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 14);
    p.setFont(f);
    p.setPen(QColor(255, 230, 180, 230));
    p.drawText(QRectF(0, h * 0.62, w, h * 0.08), Qt::AlignCenter, QStringLiteral("GAMING  TERMINAL"));
    return image;
}

const assetgen::Registration lobbyPictures([](assetgen::Writer &writer) {
    // One close image is drawn once and written into both the game1 and game2 folders.
    const QImage close = closeIcon();
    writer.image(QStringLiteral("game1/close.png"), close);
    writer.image(QStringLiteral("game2/close.png"), close);
    writer.image(QStringLiteral("refresh.png"), refreshIcon());
    writer.image(QStringLiteral("game2/tarvologo.png"), logo());
    // The target is a .jpg, so the picture is converted to a format without alpha before it is
    // written.
    writer.image(QStringLiteral("game1/final_ui.jpg"),
                 wheelCard(QStringLiteral("GAME 1"), QColor(120, 20, 160), QColor(20, 0, 40),
                           {QColor(220, 30, 60), QColor(250, 160, 0), QColor(40, 120, 230), QColor(30, 170, 90),
                            QColor(150, 40, 200)},
                           8, QStringLiteral("4X"))
                     .convertToFormat(QImage::Format_RGB32));
    writer.image(QStringLiteral("game2/Game 2.png"),
                 wheelCard(QStringLiteral("GAME 2"), QColor(0, 110, 150), QColor(0, 15, 40),
                           {QColor(0, 190, 220), QColor(255, 80, 140), QColor(255, 200, 40), QColor(90, 60, 220)}, -14,
                           QStringLiteral("3X")));
    writer.image(QStringLiteral("game3/finalscreen.png"),
                 rouletteCard(QStringLiteral("GAME 3"), false, QColor(10, 120, 60), QColor(0, 25, 12), 4));
    writer.image(QStringLiteral("game4/finalscreen.png"),
                 rouletteCard(QStringLiteral("GAME 4"), true, QColor(150, 20, 30), QColor(30, 0, 6), -9));
});

} // namespace
