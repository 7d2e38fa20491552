// The pictures of the two wheel game screens: backgrounds, panels, chips, number pictures,
// buttons, jokers, the countdown face and the logos. Game1 is violet and gold, Game2 teal and
// cyan, both on the lobby's night-purple ground.
#include "assetgen.h"
#include "painting.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>

namespace {

// Used only by timerFace to turn tick angles from degrees to radians.
constexpr double kPi = 3.14159265358979323846;

// One colour set per game; writeGame hands it to every picture that takes a palette, and folder is
// prefixed to every file name written through its put.
struct Palette {
    QString folder;
    QColor deep;    // the ground
    QColor glow;    // light behind the wheel
    QColor accent;  // borders and highlights
    QColor panel;   // glass panels
    QColor caption; // small captions on panels
};

Palette game1Palette()
{
    return {QStringLiteral("game1/"), QColor(0x1A, 0x06, 0x30), QColor(0xB0, 0x2A, 0xE8), QColor(0xF5, 0xC4, 0x51),
            QColor(0x2A, 0x0C, 0x46), QColor(0xE8, 0xC8, 0xFF)};
}

Palette game2Palette()
{
    return {QStringLiteral("game2/"), QColor(0x04, 0x16, 0x2C), QColor(0x00, 0xB8, 0xD8), QColor(0x5C, 0xF2, 0xFF),
            QColor(0x06, 0x2A, 0x44), QColor(0xC4, 0xF4, 0xFF)};
}

using assetgen::canvas;
using assetgen::glow;

QFont font(double pixelSize, int weight = QFont::Black) { return assetgen::displayFont(pixelSize, weight); }

// Text centred in `box`, outlined so that it reads on any ground.
void label(QPainter &p, const QRectF &box, const QString &text, double size, const QBrush &fill, QColor outline,
           int weight = QFont::Black, double spacing = 0)
{
    // Spacing is set before the metrics are taken, so horizontalAdvance includes it and the
    // centring still holds.
    QFont f = font(size, weight);
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    const QFontMetricsF fm(f);
    QPainterPath path;
    // The x start is half the advance left of the box centre; the baseline sits (ascent −
    // descent)/2 below the centre, which puts the middle of the glyph box on it. Text wider than
    // the box is not shrunk and spills out equally on both sides.
    path.addText(box.center().x() - fm.horizontalAdvance(text) / 2, box.center().y() + (fm.ascent() - fm.descent()) / 2, f,
                 text);
    assetgen::fillOutlined(p, path, size, fill, outline);
}

QLinearGradient goldFill(double top, double bottom) { return assetgen::goldGradient(top, bottom); }

// A glass panel: dark translucent fill, a bright rim and a sheen on the upper half.
void glassPanel(QPainter &p, const QRectF &r, double radius, const Palette &pal, double rim = 3)
{
    // Both gradient ends keep alpha 235, so the ground shows faintly through the panel.
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    QColor top = pal.panel.lighter(150);
    top.setAlpha(235);
    QColor bottom = pal.panel.darker(160);
    bottom.setAlpha(235);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    QLinearGradient border(r.topLeft(), r.bottomRight());
    border.setColorAt(0, pal.accent.lighter(130));
    border.setColorAt(0.5, pal.accent.darker(150));
    border.setColorAt(1, pal.accent);
    p.setPen(QPen(QBrush(border), rim));
    p.setBrush(fill);
    // The pen is centred on the outline, so insetting by half the rim keeps the whole stroke
    // inside r.
    p.drawRoundedRect(r.adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2), radius, radius);
    QPainterPath sheen;
    // The sheen runs from two rims in at the top and sides down to the vertical middle of r.
    const QRectF upper = r.adjusted(rim * 2, rim * 2, -rim * 2, -r.height() * 0.5);
    sheen.addRoundedRect(upper, radius * 0.8, radius * 0.8);
    QLinearGradient s(upper.topLeft(), upper.bottomLeft());
    s.setColorAt(0, QColor(255, 255, 255, 46));
    s.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(s);
    p.drawPath(sheen);
}

// Top-panel field: a caption in the upper third, room for the value below. `inset` leaves a
// transparent margin above and below the panel (Game2's pictures fill the whole top panel's height).
QImage fieldPanel(int w, int h, const QString &caption, const Palette &pal, bool inset = false)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // With inset the panel spans 0.08–0.90 of the height. Example, Game2's 384×200 field: top 16,
    // bottom 180, ph 164, so the corner radius is 45.9 and the rim max(2, 7.4) = 7.4; the floor of
    // 2 only applies when ph is under about 44.
    const double top = inset ? h * 0.08 : 0, bottom = inset ? h * 0.90 : h;
    const double ph = bottom - top;
    glassPanel(p, QRectF(0, top, w, ph), ph * 0.28, pal, std::max(2.0, ph * 0.045));
    // A dark well for the value, where the top panel writes it (0.36–0.92 of the picture's height).
    const QRectF well = inset ? QRectF(w * 0.06, h * 0.40, w * 0.88, bottom - h * 0.05 - h * 0.40)
                              : QRectF(w * 0.06, h * 0.38, w * 0.88, h * 0.52);
    // In that inset example the well runs x 23 to 361 and y 80 to 170 (bottom − 0.05 h); without
    // inset, Game1's 240×66 field gets a well from y 25.1 to 59.4.
    p.setPen(QPen(QColor(255, 255, 255, 30), 1.5));
    p.setBrush(QColor(0, 0, 0, 110));
    // Corners are rounded to 0.3 of the well's own height.
    p.drawRoundedRect(well, well.height() * 0.3, well.height() * 0.3);
    p.setFont(font(ph * 0.2, QFont::Bold));
    p.setPen(pal.caption);
    QFont f = p.font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, ph * 0.03);
    p.setFont(f);
    // The caption fills the strip from 0.05 ph under the panel top down to the well's top edge: y
    // 24.2 to 80 in the inset example, at size 0.2 ph = 32.8.
    p.drawText(QRectF(0, top + ph * 0.05, w, well.top() - top - ph * 0.05), Qt::AlignCenter, caption);
    return image;
}

QImage background(const Palette &pal, bool second)
{
    // Opaque RGB32 picture, so the ground gradient is painted over every pixel first.
    const int w = 1920, h = 1080;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, h);
    ground.setColorAt(0, pal.deep.lighter(130));
    ground.setColorAt(0.55, pal.deep);
    ground.setColorAt(1, QColor(0x04, 0x03, 0x0C));
    p.fillRect(image.rect(), ground);
    // Light behind the wheel.
    const QPointF centre(second ? w * 0.45 : w * 0.5, h * 0.40);
    // Game2 moves the wheel's light and the rays' origin left to 0.45 of the width; both games
    // keep it at 0.40 of the height.
    QColor halo = pal.glow;
    halo.setAlpha(120);
    glow(p, centre, h * 0.62, halo);
    // A second, wider glow centred on the frame, the same colour in both games.
    glow(p, QPointF(w * 0.5, h * 0.5), w * 0.6, QColor(0x61, 0x20, 0xEE, 46));
    // Rays from the wheel.
    p.save();
    p.translate(centre);
    // 36 turns of 10° make one full circle; rotating before drawing puts the first ray at 10° and
    // the last at 360°. Rays alternate alpha 9 and 3. Each wedge reaches w (1920) from the centre,
    // beyond every corner (at most about 1240 px away), and is 0.07 w, 134 px, wide at its tip.
    for (int i = 0; i < 36; ++i) {
        p.rotate(10);
        QPainterPath ray;
        ray.moveTo(0, 0);
        ray.lineTo(-w * 0.035, -w);
        ray.lineTo(w * 0.035, -w);
        ray.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, i % 2 ? 9 : 3));
        p.drawPath(ray);
    }
    // Undoes the translation and the full turn of accumulated rotation before the floor is drawn.
    p.restore();
    // A stage floor under the pad.
    QLinearGradient floor(0, h * 0.74, 0, h);
    // The floor fades from transparent at 0.74 h (y 799) to alpha 200 at the bottom; the accent
    // line across it sits at 0.775 h (y 837), from 4 % to 96 % of the width.
    floor.setColorAt(0, QColor(0, 0, 0, 0));
    floor.setColorAt(0.4, QColor(0, 0, 0, 120));
    floor.setColorAt(1, QColor(0, 0, 0, 200));
    p.fillRect(QRectF(0, h * 0.74, w, h * 0.26), floor);
    p.setPen(QPen(QColor(pal.accent.red(), pal.accent.green(), pal.accent.blue(), 70), 2));
    p.drawLine(QPointF(w * 0.04, h * 0.775), QPointF(w * 0.96, h * 0.775));
    // Stars.
    QRandomGenerator rng(second ? 2u : 1u);
    // A fixed seed per game (1 or 2) gives the same stars on every run. 160 stars land anywhere
    // across the width and in the top 0.75 h, radius 0.6 up to 2.4, core alpha 120 to 239.
    for (int i = 0; i < 160; ++i) {
        const QPointF c(rng.bounded(double(w)), rng.bounded(h * 0.75));
        const double r = 0.6 + rng.bounded(1.8);
        glow(p, c, r * 4, QColor(255, 240, 220, 40));
        p.setBrush(QColor(255, 255, 255, 120 + rng.bounded(120)));
        p.drawEllipse(c, r * 0.5, r * 0.5);
    }
    // Vignette.
    QRadialGradient v(QPointF(w / 2.0, h / 2.0), w * 0.62);
    // Clear out to 0.55 of the 1190 px radius (about 655 px from the centre), then darkening to
    // alpha 170; the corners, about 1100 px out, fall inside the dark band.
    v.setColorAt(0.55, QColor(0, 0, 0, 0));
    v.setColorAt(1, QColor(0, 0, 0, 170));
    p.fillRect(image.rect(), v);
    return image;
}

QImage infoIcon(const Palette &pal)
{
    // Accent ring of radius 48 on a 128 px square; the white dot centred at y 38 and the bar from
    // y 54 to 96 form the mark.
    QImage image = canvas(128, 128);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    glow(p, QPointF(64, 64), 62, QColor(pal.accent.red(), pal.accent.green(), pal.accent.blue(), 80));
    // The fill's highlight sits up and left of the ring centre, at (52, 46).
    QRadialGradient fill(QPointF(52, 46), 60);
    fill.setColorAt(0, pal.panel.lighter(220));
    fill.setColorAt(1, pal.panel);
    p.setPen(QPen(pal.accent, 7));
    p.setBrush(fill);
    p.drawEllipse(QPointF(64, 64), 48, 48);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(64, 38), 8, 8);
    p.drawRoundedRect(QRectF(57, 54, 14, 42), 6, 6);
    return image;
}

QImage chipPicture(int value, QColor base)
{
    // r = 0.46 · 256 ≈ 117.8; the shadow is a dark glow shifted 6 px down.
    const int side = 256;
    QImage image = canvas(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(side / 2.0, side / 2.0);
    const double r = side * 0.46;
    glow(p, c + QPointF(0, 6), r * 1.08, QColor(0, 0, 0, 140));
    p.setPen(Qt::NoPen);
    QRadialGradient body(c - QPointF(r * 0.3, r * 0.35), r * 1.4);
    body.setColorAt(0, base.lighter(140));
    body.setColorAt(1, base.darker(140));
    p.setBrush(body);
    p.drawEllipse(c, r, r);
    // Edge inserts.
    p.setBrush(QColor(255, 255, 255, 235));
    // Eight white inserts, one every 45°: each is drawn at the top of the rim after rotating about
    // the centre, its outer edge 0.98 r out.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45);
        p.drawRoundedRect(QRectF(-r * 0.11, -r * 0.98, r * 0.22, r * 0.22), 3, 3);
        p.restore();
    }
    // A dashed ring at 0.68 r; the white inlay at 0.56 r then covers its middle, leaving a darker
    // band with the dashes on its outer edge.
    p.setPen(QPen(QColor(255, 255, 255, 190), r * 0.035, Qt::DashLine));
    p.setBrush(base.darker(115));
    p.drawEllipse(c, r * 0.68, r * 0.68);
    p.setPen(Qt::NoPen);
    QRadialGradient inlay(c - QPointF(r * 0.2, r * 0.25), r * 0.7);
    inlay.setColorAt(0, QColor(255, 255, 255, 250));
    inlay.setColorAt(1, QColor(225, 225, 235, 250));
    p.setBrush(inlay);
    p.drawEllipse(c, r * 0.56, r * 0.56);
    // Thousands become whole K by integer division: 1000 gives "1K", 2000 "2K", and 1500 would
    // also give "1K". Texts longer than two characters get the smaller size: "500" is drawn at
    // 0.42 r ≈ 49.5, "1K" at 0.5 r ≈ 58.9. The outline colour has alpha 0.
    const QString text = value >= 1000 ? QString::number(value / 1000) + QLatin1Char('K') : QString::number(value);
    label(p, QRectF(c.x() - r, c.y() - r * 0.4, 2 * r, r * 0.8), text, r * (text.size() > 2 ? 0.42 : 0.5),
          base.darker(130), QColor(255, 255, 255, 0));
    // The shine is painted last, so it glazes over the value as well.
    QRadialGradient shine(c - QPointF(r * 0.35, r * 0.45), r * 1.1);
    shine.setColorAt(0, QColor(255, 255, 255, 80));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawEllipse(c, r, r);
    return image;
}

// A 16:9 button face with its caption; colour `base`.
QImage buttonPicture(const QString &caption, QColor base, const Palette &pal, const QString &subCaption = {})
{
    const int w = 400, h = 225;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Face rect (10, 12, 380, 197), leaving room below for the two offset layers.
    const QRectF r(10, 12, w - 20, h - 28);
    // Drop shadow and the raised face.
    p.setPen(Qt::NoPen);
    // A translucent shadow 10 px down and a darker slab 6 px down show under the face as its
    // thickness.
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawRoundedRect(r.translated(0, 10), 34, 34);
    p.setBrush(base.darker(190));
    p.drawRoundedRect(r.translated(0, 6), 34, 34);
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0, base.lighter(145));
    face.setColorAt(0.5, base);
    face.setColorAt(1, base.darker(135));
    QLinearGradient rim(r.topLeft(), r.bottomRight());
    rim.setColorAt(0, pal.accent.lighter(125));
    rim.setColorAt(1, pal.accent.darker(140));
    p.setPen(QPen(QBrush(rim), 6));
    p.setBrush(face);
    p.drawRoundedRect(r, 34, 34);
    QPainterPath sheen;
    sheen.addRoundedRect(r.adjusted(12, 10, -12, -r.height() * 0.52), 24, 24);
    QLinearGradient s(0, r.top(), 0, r.center().y());
    s.setColorAt(0, QColor(255, 255, 255, 90));
    s.setColorAt(1, QColor(255, 255, 255, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(s);
    p.drawPath(sheen);
    if (subCaption.isEmpty()) {
        // One-line captions over eight characters drop from 60 to 46; none of the one-line
        // captions passed in writeGame go over eight.
        label(p, r, caption, caption.size() > 8 ? 46 : 60, Qt::white, base.darker(260), QFont::Black, 2);
    } else {
        // Two lines share the face: the first in 0.44 of its height from 8 px below the top, the
        // second from 0.48 down, both at size 44.
        label(p, QRectF(r.left(), r.top() + 8, r.width(), r.height() * 0.44), caption, 44, Qt::white, base.darker(260),
              QFont::Black, 2);
        label(p, QRectF(r.left(), r.top() + r.height() * 0.48, r.width(), r.height() * 0.44), subCaption, 44, Qt::white,
              base.darker(260), QFont::Black, 2);
    }
    return image;
}

// The bet total: a caption over a well in which the total is written.
QImage betTotalPicture(const Palette &pal, bool lightWell)
{
    const int w = 400, h = 225;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    glassPanel(p, QRectF(8, 8, w - 16, h - 16), 36, pal, 6);
    label(p, QRectF(0, 18, w, 62), QStringLiteral("BET TOTAL"), 40, QBrush(goldFill(18, 80)), QColor(40, 20, 0), QFont::Black,
          3);
    // The well spans x 34–366 and y 88–194.
    const QRectF well(34, 88, w - 68, 106);
    p.setPen(QPen(pal.accent, 3));
    // writeGame passes `second` as lightWell, so Game2 gets the near-white well and Game1 the dark
    // translucent one.
    p.setBrush(lightWell ? QColor(235, 250, 255, 235) : QColor(0, 0, 0, 150));
    p.drawRoundedRect(well, 26, 26);
    return image;
}

QImage placedAmountPicture(const Palette &pal, bool lightWell)
{
    const int w = 256, h = 128;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The corner radius is half the 108 px height, so both ends are full semicircles.
    const QRectF r(6, 10, w - 12, h - 20);
    p.setPen(QPen(pal.accent, 5));
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    // Game2's fill is opaque and light; Game1's is dark with alpha 235.
    if (lightWell) {
        fill.setColorAt(0, QColor(250, 255, 255));
        fill.setColorAt(1, QColor(190, 225, 235));
    } else {
        fill.setColorAt(0, QColor(30, 10, 50, 235));
        fill.setColorAt(1, QColor(5, 0, 12, 235));
    }
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    return image;
}

// A number of the pad: a glossy oval with the digit.
QImage numberPicture(int digit, const Palette &pal, bool second)
{
    const int w = 240, h = 160;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor game1[10] = {QColor(0x1E, 0x9E, 0x5A), QColor(0xD3, 0x2F, 0x2F), QColor(0x8E, 0x24, 0xAA),
                                     QColor(0xF5, 0x7C, 0x00), QColor(0x15, 0x65, 0xC0), QColor(0xC2, 0x18, 0x5B),
                                     QColor(0x00, 0x89, 0x7B), QColor(0xE6, 0xA1, 0x00), QColor(0x5E, 0x35, 0xB1),
                                     QColor(0xE6, 0x4A, 0x19)};
    static const QColor game2[10] = {QColor(0x00, 0x83, 0x8F), QColor(0x28, 0x35, 0x93), QColor(0xAD, 0x14, 0x57),
                                     QColor(0x00, 0x69, 0x5C), QColor(0x45, 0x27, 0xA0), QColor(0x02, 0x77, 0xBD),
                                     QColor(0xC6, 0x28, 0x28), QColor(0x2E, 0x7D, 0x32), QColor(0x6A, 0x1B, 0x9A),
                                     QColor(0xEF, 0x6C, 0x00)};
    // digit indexes the ten-colour tables directly, so it must be 0–9; writeGame calls it for 0 to
    // 9.
    const QColor base = second ? game2[digit] : game1[digit];
    const QRectF oval(4, 4, w - 8, h - 8);
    // The highlight sits up and left at (91, 48) with radius 180.
    QRadialGradient body(QPointF(w * 0.38, h * 0.3), w * 0.75);
    body.setColorAt(0, base.lighter(160));
    body.setColorAt(0.6, base);
    body.setColorAt(1, base.darker(180));
    p.setPen(QPen(pal.accent, 7));
    p.setBrush(body);
    p.drawEllipse(oval);
    p.setPen(QPen(QColor(255, 255, 255, 90), 3));
    p.setBrush(Qt::NoBrush);
    // The inner ring is inset 14 px at the sides and 12 px at top and bottom.
    p.drawEllipse(oval.adjusted(14, 12, -14, -12));
    // The digit is 0.62 h ≈ 99 px tall, outlined in a much darker shade of its base.
    label(p, oval, QString::number(digit), h * 0.62, Qt::white, base.darker(250));
    QPainterPath sheen;
    // The sheen is drawn after the digit, so the gloss lies over it.
    sheen.addEllipse(QRectF(w * 0.2, h * 0.08, w * 0.6, h * 0.34));
    QLinearGradient s(0, h * 0.08, 0, h * 0.42);
    s.setColorAt(0, QColor(255, 255, 255, 110));
    s.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(s);
    p.drawPath(sheen);
    return image;
}

// A jester's hat in `colour` with the multiplier on its band.
QImage jokerPicture(QColor colour, const QString &mark)
{
    const int w = 128, h = 100;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Three points: outer tips at (6, 14) and (122, 14) and the middle tip at (64, 2), joined by
    // curves that dip to (40, 48) and (88, 48); the base runs between x 18 and 110 at y 72.
    QPainterPath hat;
    hat.moveTo(18, 72);
    hat.quadTo(8, 30, 6, 14);
    hat.quadTo(30, 26, 40, 48);
    hat.quadTo(54, 4, 64, 2);
    hat.quadTo(74, 4, 88, 48);
    hat.quadTo(98, 26, 122, 14);
    hat.quadTo(120, 30, 110, 72);
    hat.closeSubpath();
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, colour.lighter(150));
    fill.setColorAt(1, colour.darker(150));
    p.setPen(QPen(QColor(30, 10, 0), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(hat);
    // The hat's pen is still set, so the band and the bells get the same dark 4 px outline.
    p.setBrush(QBrush(goldFill(68, 96)));
    p.drawRoundedRect(QRectF(14, 68, 100, 28), 10, 10);
    // One bell on each of the three tips, each with its own gold gradient spanning its 16 px
    // height.
    for (const QPointF bell : {QPointF(6, 14), QPointF(64, 4), QPointF(122, 14)}) {
        p.setBrush(QBrush(goldFill(bell.y() - 8, bell.y() + 8)));
        p.drawEllipse(bell, 8, 8);
    }
    // The mark sits on the band, with a fully transparent outline colour.
    label(p, QRectF(14, 68, 100, 28), mark, 22, QColor(60, 20, 0), QColor(255, 240, 200, 0));
    return image;
}

QImage titledBase(const Palette &pal, const QString &title, int w, int h)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Corner radius 0.12 h.
    glassPanel(p, QRectF(0, 0, w, h), h * 0.12, pal, 4);
    // For the 548×173 base: title size 14.7 in a strip from y 3.5 to 27.7, divider at y 26.8, from
    // 8 % to 92 % of the width.
    p.setFont(font(h * 0.085, QFont::Bold));
    QFont f = p.font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(f);
    p.setPen(pal.caption);
    p.drawText(QRectF(0, h * 0.02, w, h * 0.14), Qt::AlignCenter, title);
    p.setPen(QPen(QColor(pal.accent.red(), pal.accent.green(), pal.accent.blue(), 90), 2));
    p.drawLine(QPointF(w * 0.08, h * 0.155), QPointF(w * 0.92, h * 0.155));
    return image;
}

QImage messageBoxPicture(const Palette &pal)
{
    const int w = 1200, h = 36;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The fill fades in over the first 12 % of the width and out over the last 12 %, alpha 235
    // between.
    QLinearGradient fill(0, 0, w, 0);
    fill.setColorAt(0, QColor(255, 250, 235, 0));
    fill.setColorAt(0.12, QColor(255, 250, 235, 235));
    fill.setColorAt(0.88, QColor(255, 250, 235, 235));
    fill.setColorAt(1, QColor(255, 250, 235, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 2, w, h - 4), h / 2.0, h / 2.0);
    // Both edge lines share one gradient, transparent at both ends and full accent in the middle;
    // they lie at y 2 and h − 2, the body's top and bottom.
    QLinearGradient line(0, 0, w, 0);
    line.setColorAt(0, QColor(pal.accent.red(), pal.accent.green(), pal.accent.blue(), 0));
    line.setColorAt(0.5, pal.accent);
    line.setColorAt(1, QColor(pal.accent.red(), pal.accent.green(), pal.accent.blue(), 0));
    p.setPen(QPen(QBrush(line), 2));
    p.drawLine(QPointF(0, 2), QPointF(w, 2));
    p.drawLine(QPointF(0, h - 2), QPointF(w, h - 2));
    return image;
}

QImage timerFace()
{
    const int w = 256, h = 240;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(w / 2.0, h / 2.0);
    // One face serves both games; the cyan glow of radius 124 nearly fills the 256×240 picture.
    glow(p, c, 124, QColor(0, 220, 255, 70));
    // Starts at 90°, cyan at both ends and violet halfway, so the ring shows no seam.
    QConicalGradient ring(c, 90);
    ring.setColorAt(0, QColor(0x5C, 0xF2, 0xFF));
    ring.setColorAt(0.5, QColor(0xB0, 0x2A, 0xE8));
    ring.setColorAt(1, QColor(0x5C, 0xF2, 0xFF));
    p.setPen(QPen(QBrush(ring), 10));
    QRadialGradient face(c - QPointF(20, 24), 120);
    face.setColorAt(0, QColor(0x22, 0x1A, 0x40));
    face.setColorAt(1, QColor(0x05, 0x03, 0x12));
    p.setBrush(face);
    // The face is 104 wide and 100 high.
    p.drawEllipse(c, 104, 100);
    // Tick marks.
    p.setPen(QPen(QColor(255, 255, 255, 70), 3, Qt::SolidLine, Qt::RoundCap));
    // Every fifth of sixty steps gives twelve ticks, 30° apart. The angle is converted to radians;
    // x = sin and y = −cos put i = 0 at the top and step clockwise. Horizontal radii 88–95 and
    // vertical 84–91 follow the 104×100 oval.
    for (int i = 0; i < 60; i += 5) {
        const double a = i * 6 * kPi / 180;
        p.drawLine(c + QPointF(std::sin(a) * 88, -std::cos(a) * 84), c + QPointF(std::sin(a) * 95, -std::cos(a) * 91));
    }
    return image;
}

// Game1's logo: a gold stand that holds the wheel, with the brand on its foot. Transparent where the
// wheel and its result band show through, and below the foot: the screen lays the picture's bottom
// 50 below the wheel's box, where the number pad's stake fields cover it.
QImage wheelStand()
{
    const int w = 1600, h = 1000;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Draws one mirrored arm: side −1 curves from (500, 830) to its tip at (300, 300), side +1
    // from (1100, 830) to (1300, 300). Paint order builds it: five faint strokes from 100 down to
    // 52 px pile into a halo, then a dark 46 px edge, then a 34 px gold core on top, then a glint
    // at the tip.
    auto arm = [&](double side) {
        QPainterPath path;
        path.moveTo(w / 2.0 + side * 300, 830);
        path.cubicTo(w / 2.0 + side * 560, 770, w / 2.0 + side * 600, 520, w / 2.0 + side * 500, 300);
        for (int i = 5; i >= 1; --i) {
            p.setPen(QPen(QColor(255, 190, 70, 16), 40 + i * 12, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(path);
        }
        p.setPen(QPen(QColor(70, 30, 0), 46, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
        // The gradient runs from the arm's base x out to x ± 600, so it flips with side.
        QLinearGradient g(w / 2.0 + side * 300, 0, w / 2.0 + side * 600, 0);
        g.setColorAt(0, QColor(255, 236, 160));
        g.setColorAt(0.5, QColor(214, 140, 20));
        g.setColorAt(1, QColor(255, 214, 110));
        p.setPen(QPen(QBrush(g), 34, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
        glow(p, QPointF(w / 2.0 + side * 500, 300), 30, QColor(255, 250, 220, 230));
    };
    arm(-1);
    arm(1);
    // The foot.
    QPainterPath foot;
    // Trapezoid from y 815 to 930, 0.30–0.70 of the width at the top and 0.22–0.78 at the bottom;
    // the 70 px below it stay transparent.
    foot.moveTo(w * 0.22, 930);
    foot.lineTo(w * 0.30, 815);
    foot.lineTo(w * 0.70, 815);
    foot.lineTo(w * 0.78, 930);
    foot.closeSubpath();
    QLinearGradient fg(0, 815, 0, 930);
    fg.setColorAt(0, QColor(90, 30, 140));
    fg.setColorAt(1, QColor(30, 5, 50));
    p.setPen(QPen(QBrush(goldFill(815, 930)), 8));
    p.setBrush(fg);
    p.drawPath(foot);
    // The brand fills the foot's band at size 90 with 14 px letter spacing.
    label(p, QRectF(w * 0.3, 820, w * 0.4, 106), QStringLiteral("TARVO"), 90, QBrush(goldFill(830, 920)), QColor(60, 25, 0),
          QFont::Black, 14);
    return image;
}

QImage nameRibbon()
{
    const int w = 1200, h = 112;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath ribbon;
    // Band from y 14 to h − 14, with 40 px V notches cut into each end at mid-height.
    ribbon.moveTo(0, 14);
    ribbon.lineTo(w, 14);
    ribbon.lineTo(w - 40, h / 2.0);
    ribbon.lineTo(w, h - 14);
    ribbon.lineTo(0, h - 14);
    ribbon.lineTo(40, h / 2.0);
    ribbon.closeSubpath();
    QLinearGradient fill(0, 14, 0, h - 14);
    fill.setColorAt(0, QColor(0x0A, 0x4A, 0x6A));
    fill.setColorAt(1, QColor(0x02, 0x18, 0x2C));
    p.setPen(QPen(QColor(0x5C, 0xF2, 0xFF), 4));
    p.setBrush(fill);
    p.drawPath(ribbon);
    // The text is centred in the band's full 84 px height.
    label(p, QRectF(0, 14, w, h - 28), QStringLiteral("TARVO  WHEEL  OF  FORTUNE"), 56, QBrush(goldFill(24, 90)),
          QColor(40, 15, 0), QFont::Black, 6);
    return image;
}

void writeGame(assetgen::Writer &writer, const Palette &pal, bool second)
{
    // Every file written through put lands in the palette's folder.
    auto put = [&](const QString &name, const QImage &image) { writer.image(pal.folder + name, image); };
    // Game1's background is named bg.png and Game2's BG.png.
    put(second ? QStringLiteral("BG.png") : QStringLiteral("bg.png"), background(pal, second));
    put(QStringLiteral("info.png"), infoIcon(pal));
    // Game2's panels are stretched to 0.14 W × 0.13 H (the draw one to 0.16 W); Game1's keep their size.
    const QSize field = second ? QSize(384, 200) : QSize(240, 66);
    // Game1 uses 240×66 for all five fields; Game2 uses 384×200, the draw field 440×200, and
    // `second` also turns on the inset margin through panel.
    const QSize drawField = second ? QSize(440, 200) : field;
    auto panel = [&](QSize size, const char *caption) {
        return fieldPanel(size.width(), size.height(), QLatin1String(caption), pal, second);
    };
    put(QStringLiteral("userid.png"), panel(field, "USER"));
    put(QStringLiteral("point.png"), panel(field, "BALANCE"));
    put(QStringLiteral("gameid.png"), panel(field, "TICKET"));
    put(QStringLiteral("datetime.png"), panel(drawField, "DRAW"));
    put(QStringLiteral("winning.png"), panel(field, "WIN"));
    put(QStringLiteral("jokerbase.png"), titledBase(pal, QStringLiteral("MULTIPLIERS TODAY"), 548, 173));
    put(QStringLiteral("last10base.png"), titledBase(pal, QStringLiteral("LAST RESULTS"), 548, 194));
    put(QStringLiteral("redjoker.png"), jokerPicture(QColor(0xE5, 0x39, 0x35), QStringLiteral("2X")));
    put(QStringLiteral("yellowjoker.png"), jokerPicture(QColor(0xFD, 0xD8, 0x35), QStringLiteral("3X")));
    put(QStringLiteral("greenjoer.png"), jokerPicture(QColor(0x43, 0xA0, 0x47), QStringLiteral("4X")));
    put(QStringLiteral("messagebox.png"), messageBoxPicture(pal));
    // Chip files are named by value (10.png to 2000.png), so they never clash with the digit files
    // 0.png to 9.png written below.
    const struct {
        int value;
        QColor colour;
    } chips[] = {{10, QColor(0x54, 0x6E, 0x7A)},   {50, QColor(0xC6, 0x28, 0x28)},  {100, QColor(0x2E, 0x7D, 0x32)},
                 {500, QColor(0x6A, 0x1B, 0x9A)},  {1000, QColor(0xEF, 0x6C, 0x00)}, {2000, QColor(0x21, 0x21, 0x21)}};
    for (const auto &chip : chips)
        put(QString::number(chip.value) + QStringLiteral(".png"), chipPicture(chip.value, chip.colour));
    put(QStringLiteral("take.png"), buttonPicture(QStringLiteral("TAKE"), QColor(0x2E, 0x9D, 0x4F), pal));
    put(QStringLiteral("bettotal.png"), betTotalPicture(pal, second));
    put(QStringLiteral("cancel.png"), buttonPicture(QStringLiteral("CANCEL"), QColor(0xC6, 0x28, 0x28), pal));
    put(QStringLiteral("prevbet.png"),
        buttonPicture(QStringLiteral("PREVIOUS"), QColor(0x1E, 0x63, 0xC8), pal, QStringLiteral("BET")));
    put(QStringLiteral("betok.png"), buttonPicture(QStringLiteral("BET OK"), QColor(0x1B, 0x9E, 0x4B), pal));
    put(QStringLiteral("prevcancel.png"),
        buttonPicture(QStringLiteral("PREVIOUS"), QColor(0xE6, 0x7E, 0x00), pal, QStringLiteral("CANCEL")));
    put(QStringLiteral("placedamt.png"), placedAmountPicture(pal, second));
    for (int d = 0; d <= 9; ++d)
        put(QString::number(d) + QStringLiteral(".png"), numberPicture(d, pal, second));
}

// A namespace-scope object constructed during static initialisation; its lambda, when called,
// writes Game1's set, then Game2's, then the shared timer at the root and each game's logo by its
// full path.
const assetgen::Registration wheelPictures([](assetgen::Writer &writer) {
    writeGame(writer, game1Palette(), false);
    writeGame(writer, game2Palette(), true);
    writer.image(QStringLiteral("timerimg.png"), timerFace());
    writer.image(QStringLiteral("game1/tarvologo.png"), wheelStand());
    writer.image(QStringLiteral("game2/tarvoname.png"), nameRibbon());
});

} // namespace
