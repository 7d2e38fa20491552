// The pictures of the two roulette screens: backgrounds, the top bar plates, the buttons, the
// timer, the strips, the chips, the logo and the Game4 header and footer. Same language as the
// lobby: deep night colours, gold edges, soft glows.
#include "assetgen.h"
#include "painting.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

using assetgen::canvas;
using assetgen::glow;
using assetgen::goldGradient;

constexpr double kPi = 3.14159265358979323846;

// The two games' moods: Game3 emerald, Game4 crimson, both over the lobby's night purple.
struct Theme {
    QColor deep;    // background far colour
    // The colour of the radial glow in background, and the seed of that picture's sparkles.
    QColor felt;    // background centre
    QColor accent;  // glows and plate tints
    // Prefixed directly to every file name in writeGame, so it has to end with a slash.
    QString folder; // "game3/" or "game4/"
};

const Theme kGame3{QColor(6, 10, 24), QColor(8, 92, 58), QColor(40, 220, 140), QStringLiteral("game3/")};
const Theme kGame4{QColor(14, 4, 18), QColor(112, 14, 34), QColor(255, 70, 90), QStringLiteral("game4/")};

const QColor kGoldLight(255, 236, 170);
const QColor kGold(245, 196, 81);
const QColor kGoldDark(150, 92, 16);

// Letter spacing is applied only when it is non-zero, leaving the face's default spacing
// otherwise.
QFont font(double pixelSize, int weight = QFont::Black, double spacing = 0)
{
    QFont f = assetgen::displayFont(pixelSize, weight);
    if (spacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

// Text centred in `box`, filled with `fill`, outlined dark.
void outlinedText(QPainter &p, const QRectF &box, const QString &text, const QFont &f, const QBrush &fill,
                  QColor outline = QColor(40, 16, 0))
{
    QPainterPath path;
    const QFontMetricsF fm(f);
    double scale = 1.0;
    const double w = fm.horizontalAdvance(text);
    // Shrinks, never enlarges, text wider than 92% of the box. For example, 600 px of text in a
    // 500 px box gives scale 460/600 ≈ 0.77, so size 62 becomes 47.
    if (w > box.width() * 0.92)
        scale = box.width() * 0.92 / w;
    QFont used = f;
    used.setPixelSize(std::max(1, int(f.pixelSize() * scale)));
    const QFontMetricsF um(used);
    // Vertically centred like goldText: baseline at centre plus half of ascent minus descent.
    path.addText(box.center().x() - um.horizontalAdvance(text) / 2,
                 box.center().y() + um.ascent() / 2 - um.descent() / 2, used, text);
    // The outline width follows the reduced size, so shrunken captions get a thinner outline.
    assetgen::fillOutlined(p, path, used.pixelSize(), fill, outline);
}

// Lines of outlined text stacked in the box, all at one size that fits the widest: a long
// caption on two lines stays readable where the picture is shown small.
void outlinedLines(QPainter &p, const QRectF &box, const QStringList &lines, const QFont &f, const QBrush &fill,
                   QColor outline = QColor(40, 16, 0))
{
    const QFontMetricsF fm(f);
    double widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    // The line step is the ascent plus a fifth of the descent, tighter than a full line height, so
    // stacked capitals sit close together.
    const double lineHeight = fm.ascent() + fm.descent() * 0.2;
    // One scale fits all lines: the smallest of 1, the width ratio against the widest line, and
    // the height ratio against the whole stack. For example, a widest line of 300 px in a 200 px
    // box gives 184/300 ≈ 0.61.
    const double scale = std::min({1.0, box.width() * 0.92 / widest, box.height() * 0.94 / (lineHeight * lines.size())});
    QFont used = f;
    used.setPixelSize(std::max(1, int(f.pixelSize() * scale)));
    const QFontMetricsF um(used);
    const double step = um.ascent() + um.descent() * 0.2;
    // The first baseline is half the stack above the centre, plus most of one ascent to drop from
    // the top of the first line to its baseline.
    double baseline = box.center().y() - step * lines.size() / 2 + um.ascent() * 0.92;
    QPainterPath path;
    for (const QString &line : lines) {
        path.addText(box.center().x() - um.horizontalAdvance(line) / 2, baseline, used, line);
        baseline += step;
    }
    // All lines share one path, so a single outline pass and a single fill pass cover them
    // together.
    assetgen::fillOutlined(p, path, used.pixelSize(), fill, outline);
}

void sparkles(QPainter &p, const QRectF &area, int count, quint32 seed, int alpha = 200)
{
    QRandomGenerator rng(seed);
    for (int i = 0; i < count; ++i) {
        const QPointF c(area.left() + rng.bounded(area.width()), area.top() + rng.bounded(area.height()));
        // The radius falls in [0.8, 3.2); the halo takes a third of the dot's alpha.
        const double r = 0.8 + rng.bounded(2.4);
        glow(p, c, r * 4, QColor(255, 240, 200, alpha / 3));
        p.setBrush(QColor(255, 255, 240, alpha));
        p.drawEllipse(c, r * 0.5, r * 0.5);
    }
}

// A rounded plate of dark glass with a gold rim, the shape every label and button shares.
void plate(QPainter &p, const QRectF &r, const QColor &top, const QColor &bottom, double radius, double rim = 4)
{
    // A drop shadow slightly below the centre, 0.62 of the longer side wide.
    glow(p, r.center() + QPointF(0, r.height() * 0.08), std::max(r.width(), r.height()) * 0.62, QColor(0, 0, 0, 90));
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    QLinearGradient edge(r.topLeft(), r.bottomLeft());
    edge.setColorAt(0, kGoldLight);
    edge.setColorAt(0.5, kGold);
    edge.setColorAt(1, kGoldDark);
    // The rim pen is centred on r's edge, so half its width falls outside r; the callers inset r
    // from the canvas edge to keep it inside.
    p.setPen(QPen(QBrush(edge), rim));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    // A glassy sheen over the upper half.
    QLinearGradient sheen(r.topLeft(), QPointF(r.left(), r.center().y()));
    sheen.setColorAt(0, QColor(255, 255, 255, 60));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    // The sheen is inset by the rim width and covers only the upper half.
    const QRectF upper = r.adjusted(rim, rim, -rim, -r.height() / 2);
    p.drawRoundedRect(upper, radius * 0.8, radius * 0.8);
}

// The round badge on the left of a plate, holding a drawn icon.
void badge(QPainter &p, QPointF c, double r, const QColor &tint)
{
    // A halo in the tint's own hue at alpha 90, reaching 1.5 r.
    glow(p, c, r * 1.5, QColor(tint.red(), tint.green(), tint.blue(), 90));
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.35), r * 1.3);
    g.setColorAt(0, tint.lighter(150));
    g.setColorAt(1, tint.darker(220));
    // The gold of the rim runs from the badge's top to its bottom.
    p.setPen(QPen(QBrush(goldGradient(c.y() - r, c.y() + r)), r * 0.1));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

enum class Icon { User, Coins, Trophy, Calendar, Clock, Ticket, Exit, Info };

void icon(QPainter &p, Icon kind, QPointF c, double r)
{
    // Shapes are drawn around the origin after translating to c and scale with r; save/restore
    // hands the pen, brush, font and transform back unchanged. The default pen is a round stroke
    // 12% of r with no fill, which Calendar, Clock, Ticket and Exit use as they are.
    p.save();
    p.translate(c);
    const QColor ink(255, 250, 235);
    p.setPen(QPen(ink, r * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Icon::User:
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(0, -r * 0.28), r * 0.26, r * 0.26);
        p.drawChord(QRectF(-r * 0.52, r * 0.02, r * 1.04, r * 0.9), 0, 180 * 16);
        break;
    case Icon::Coins:
        // The coins are drawn bottom first (i from 2 to 0), so each upper coin overlaps the one
        // below it.
        for (int i = 2; i >= 0; --i) {
            const QRectF e(-r * 0.45, -r * 0.1 + i * r * 0.2 - r * 0.2, r * 0.9, r * 0.34);
            p.setBrush(QColor(255, 214, 90));
            p.setPen(QPen(QColor(120, 70, 0), r * 0.06));
            p.drawEllipse(e);
        }
        p.setFont(font(r * 0.36, QFont::Black));
        p.setPen(QColor(120, 70, 0));
        // The symbol's box matches the top coin (i = 0, top at −0.3 r), so it sits on that coin.
        p.drawText(QRectF(-r * 0.45, -r * 0.32, r * 0.9, r * 0.34), Qt::AlignCenter, QString(QChar(0x20B9)));
        break;
    case Icon::Trophy: {
        QPainterPath cup;
        cup.moveTo(-r * 0.38, -r * 0.45);
        cup.lineTo(r * 0.38, -r * 0.45);
        cup.cubicTo(r * 0.38, r * 0.05, r * 0.15, r * 0.15, 0, r * 0.18);
        cup.cubicTo(-r * 0.15, r * 0.15, -r * 0.38, r * 0.05, -r * 0.38, -r * 0.45);
        p.setBrush(QColor(255, 214, 90));
        p.setPen(QPen(QColor(120, 70, 0), r * 0.05));
        p.drawPath(cup);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 214, 90), r * 0.08));
        // Two half-circle handles, in sixteenths of a degree: the left one opens to the left, the
        // right one to the right.
        p.drawArc(QRectF(-r * 0.6, -r * 0.4, r * 0.36, r * 0.36), 90 * 16, 180 * 16);
        p.drawArc(QRectF(r * 0.24, -r * 0.4, r * 0.36, r * 0.36), -90 * 16, 180 * 16);
        p.setBrush(QColor(255, 214, 90));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(-r * 0.07, r * 0.16, r * 0.14, r * 0.2));
        p.drawRoundedRect(QRectF(-r * 0.3, r * 0.34, r * 0.6, r * 0.14), r * 0.04, r * 0.04);
        break;
    }
    case Icon::Calendar:
        p.drawRoundedRect(QRectF(-r * 0.45, -r * 0.38, r * 0.9, r * 0.82), r * 0.1, r * 0.1);
        p.drawLine(QPointF(-r * 0.45, -r * 0.12), QPointF(r * 0.45, -r * 0.12));
        p.drawLine(QPointF(-r * 0.2, -r * 0.5), QPointF(-r * 0.2, -r * 0.28));
        p.drawLine(QPointF(r * 0.2, -r * 0.5), QPointF(r * 0.2, -r * 0.28));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawEllipse(QPointF(-r * 0.24 + col * r * 0.24, r * 0.08 + row * r * 0.2), r * 0.05, r * 0.05);
        break;
    case Icon::Clock:
        p.drawEllipse(QPointF(), r * 0.48, r * 0.48);
        p.drawLine(QPointF(), QPointF(0, -r * 0.3));
        p.drawLine(QPointF(), QPointF(r * 0.22, r * 0.1));
        break;
    case Icon::Ticket: {
        QPainterPath t;
        t.addRoundedRect(QRectF(-r * 0.5, -r * 0.3, r * 1.0, r * 0.6), r * 0.08, r * 0.08);
        QPainterPath notch;
        notch.addEllipse(QPointF(-r * 0.5, 0), r * 0.12, r * 0.12);
        notch.addEllipse(QPointF(r * 0.5, 0), r * 0.12, r * 0.12);
        // Subtracting the two circles cuts half-round notches into the ticket's short sides.
        p.drawPath(t.subtracted(notch));
        p.setPen(QPen(ink, r * 0.06, Qt::DashLine));
        p.drawLine(QPointF(r * 0.15, -r * 0.26), QPointF(r * 0.15, r * 0.26));
        break;
    }
    case Icon::Exit:
        // The arc starts at 120° and sweeps 300°, ending at 60°, which leaves a gap at the top for
        // the vertical line.
        p.drawArc(QRectF(-r * 0.45, -r * 0.45, r * 0.9, r * 0.9), 120 * 16, 300 * 16);
        p.drawLine(QPointF(0, -r * 0.55), QPointF(0, -r * 0.05));
        break;
    case Icon::Info:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(0, -r * 0.36), r * 0.1, r * 0.1);
        p.drawRoundedRect(QRectF(-r * 0.09, -r * 0.16, r * 0.18, r * 0.62), r * 0.05, r * 0.05);
        break;
    }
    p.restore();
}

// A label plate of the top bar: icon badge on the left, the value well on the right.
QImage labelPlate(const Theme &t, Icon kind)
{
    const int w = 560, h = 160;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the gold rim and shadow inside the 560×160 canvas.
    const QRectF r(8, 10, w - 16, h - 20);
    // A corner radius of half the plate's height gives fully round ends.
    plate(p, r, QColor(34, 18, 64, 235), QColor(10, 6, 22, 235), r.height() / 2);
    // The value well.
    const QRectF well(w * 0.28, r.top() + 16, w * 0.69, r.height() - 32);
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRoundedRect(well, well.height() / 2, well.height() / 2);
    // The badge centre sits half the plate's height in from the left edge, so the badge fills the
    // plate's round end.
    const QPointF c(r.left() + r.height() / 2, r.center().y());
    badge(p, c, r.height() * 0.42, t.accent.darker(140));
    icon(p, kind, c, r.height() * 0.42);
    return image;
}

QImage roundIcon(const Theme &t, Icon kind, const QColor &tint)
{
    const int s = 256;
    QImage image = canvas(s, s);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(s / 2.0, s / 2.0);
    glow(p, c, s * 0.5, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 70));
    // The badge is 0.36 of the side and the icon is scaled to 0.4, so the drawn strokes sit well
    // inside the badge.
    badge(p, c, s * 0.36, tint);
    icon(p, kind, c, s * 0.4);
    return image;
}

// A button plate with its caption: green for go, red for stop, gold for Take, night for the rest.
QImage buttonPicture(const QString &caption, const QColor &top, const QColor &bottom, const QString &glyph = {})
{
    const int w = 540, h = 200;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(10, 14, w - 20, h - 28);
    glow(p, r.center(), w * 0.45, QColor(top.red(), top.green(), top.blue(), 70));
    plate(p, r, top, bottom, r.height() * 0.32, 6);
    // The caption area is the plate minus 24 px on each side; a glyph moves its left edge further
    // right.
    QRectF text = r.adjusted(24, 0, -24, 0);
    if (!glyph.isEmpty()) {
        // The glyph circle is a square of side height − 36 at the plate's left end.
        const QRectF g(r.left() + 18, r.top() + 18, r.height() - 36, r.height() - 36);
        p.setPen(QPen(QColor(255, 255, 255, 120), 3));
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawEllipse(g);
        p.setFont(font(g.height() * 0.62, QFont::Black));
        p.setPen(Qt::white);
        p.drawText(g, Qt::AlignCenter, glyph);
        text.setLeft(g.right() + 8);
    }
    // Captions longer than 8 characters that contain a space get one line per word at 58 px.
    // "PREVIOUS CANCEL" (15 characters) goes on two lines, while "BET OK" and "CANCEL" stay on one
    // line at 62 px.
    if (caption.size() > 8 && caption.contains(QLatin1Char(' ')))
        outlinedLines(p, text, caption.split(QLatin1Char(' ')), font(58, QFont::Black, 2), QBrush(Qt::white),
                      QColor(0, 0, 0, 150));
    else
        outlinedText(p, text, caption, font(62, QFont::Black, 2), QBrush(Qt::white), QColor(0, 0, 0, 150));
    return image;
}

QImage totalBetPlate(const Theme &t)
{
    const int w = 560, h = 170;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(8, 10, w - 16, h - 20);
    plate(p, r, QColor(34, 18, 64, 240), QColor(10, 6, 22, 240), 26);
    // The left 42% holds "TOTAL" over "BET" in gold; the well starts at 46% of the width.
    outlinedLines(p, QRectF(r.left() + 6, r.top() + 6, w * 0.42, r.height() - 12), {QStringLiteral("TOTAL"), QStringLiteral("BET")},
                  font(60, QFont::Black, 1), QBrush(goldGradient(r.top() + 10, r.bottom() - 10)));
    const QRectF well(w * 0.46, r.top() + 18, w * 0.5, r.height() - 36);
    p.setPen(QPen(QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 120), 2));
    p.setBrush(QColor(0, 0, 0, 130));
    p.drawRoundedRect(well, 18, 18);
    return image;
}

QImage timerPlate(const Theme &)
{
    const int w = 560, h = 240;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(10, 12, w - 20, h - 24);
    plate(p, r, QColor(30, 16, 58, 240), QColor(8, 4, 20, 240), 40, 5);
    // The caption where the clock badge was, large enough to read where the plate is shown small.
    const QRectF window(w * 0.36, h * 0.18, w * 0.56, h * 0.64);
    p.setPen(QPen(QColor(255, 255, 255, 50), 2));
    p.setBrush(QColor(0, 0, 0, 170));
    p.drawRoundedRect(window, 22, 22);
    // The caption box spans from the plate's left edge to the window, with 8 px gaps on each side.
    outlinedLines(p, QRectF(r.left() + 8, r.top() + 16, window.left() - r.left() - 16, r.height() - 32),
                  {QStringLiteral("NEXT"), QStringLiteral("DRAW")}, font(64, QFont::Black, 2),
                  QBrush(goldGradient(r.top() + 20, r.bottom() - 20)));
    return image;
}

QImage last10Plate(const Theme &t)
{
    const int w = 1200, h = 200;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(8, 6, w - 16, h - 12);
    plate(p, r, QColor(30, 16, 58, 240), QColor(8, 4, 20, 240), 30, 5);
    // The title fills the top 30% of the height; the results window sits below it from 36%.
    outlinedText(p, QRectF(0, r.top() + 4, w, h * 0.3), QStringLiteral("LAST 10 RESULTS"), font(44, QFont::Black, 4),
                 QBrush(goldGradient(r.top() + 10, r.top() + 56)));
    const QRectF window(w * 0.025, h * 0.36, w * 0.95, h * 0.56);
    p.setPen(QPen(QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 90), 2));
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(window, 18, 18);
    return image;
}

QImage stripPicture()
{
    const int w = 1600, h = 80;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(4, 4, w - 8, h - 8);
    // The fill fades in over the first 8% and out over the last 8% of the width, so the strip has
    // no hard ends.
    QLinearGradient fill(r.topLeft(), r.topRight());
    fill.setColorAt(0, QColor(10, 4, 24, 0));
    fill.setColorAt(0.08, QColor(10, 4, 24, 235));
    fill.setColorAt(0.92, QColor(10, 4, 24, 235));
    fill.setColorAt(1, QColor(10, 4, 24, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, h / 2.0, h / 2.0);
    QLinearGradient line(r.topLeft(), r.topRight());
    line.setColorAt(0, QColor(245, 196, 81, 0));
    line.setColorAt(0.5, kGold);
    line.setColorAt(1, QColor(245, 196, 81, 0));
    p.setPen(QPen(QBrush(line), 3));
    // The gold lines are 1.5 px inside the top and bottom, so the 3 px pen stays within r; their
    // ends fade through the gradient.
    p.drawLine(QPointF(r.left() + 40, r.top() + 1.5), QPointF(r.right() - 40, r.top() + 1.5));
    p.drawLine(QPointF(r.left() + 40, r.bottom() - 1.5), QPointF(r.right() - 40, r.bottom() - 1.5));
    return image;
}

// A chip seen from above with its value.
QImage chipPicture(int value, const QColor &base)
{
    const int s = 256;
    QImage image = canvas(s, s);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(s / 2.0, s / 2.0);
    // A radius of 0.44 of the side leaves room for the shadow offset (2, 6).
    const double r = s * 0.44;
    glow(p, c + QPointF(2, 6), r * 1.12, QColor(0, 0, 0, 120));
    p.setPen(QPen(base.darker(170), 3));
    p.setBrush(base);
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    // Eight white edge stripes 45° apart, each rotated about the chip centre.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45);
        p.drawRoundedRect(QRectF(-r * 0.1, -r * 0.98, r * 0.2, r * 0.22), 3, 3);
        p.restore();
    }
    // This dashed pen outlines the inner disc drawn next.
    p.setPen(QPen(QColor(255, 255, 255, 200), r * 0.035, Qt::DashLine));
    QRadialGradient inner(c - QPointF(r * 0.2, r * 0.25), r * 0.8);
    inner.setColorAt(0, base.lighter(130));
    inner.setColorAt(1, base.darker(130));
    p.setBrush(inner);
    p.drawEllipse(c, r * 0.64, r * 0.64);
    QRadialGradient shine(c - QPointF(r * 0.35, r * 0.45), r * 1.1);
    shine.setColorAt(0, QColor(255, 255, 255, 110));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(c, r, r);
    // Values of 1000 or more are shown in whole thousands with K (1000 → "1K", 2000 → "2K");
    // smaller values are shown as they are.
    const QString text = value >= 1000 ? QStringLiteral("%1K").arg(value / 1000) : QString::number(value);
    outlinedText(p, QRectF(c.x() - r * 0.6, c.y() - r * 0.4, r * 1.2, r * 0.8), text, font(r * 0.5, QFont::Black),
                 QBrush(Qt::white), QColor(0, 0, 0, 170));
    return image;
}

QImage background(const Theme &t, int w, int h)
{
    // An opaque 1920×1080 base that the first gradient covers completely.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient base(0, 0, 0, h);
    base.setColorAt(0, QColor(0x14, 0x08, 0x2E));
    base.setColorAt(1, QColor(0x04, 0x03, 0x0C));
    p.fillRect(image.rect(), base);
    // The felt glow under the table and the lobby's purple haze above it.
    QRadialGradient felt(QPointF(w * 0.5, h * 0.74), w * 0.62);
    QColor f = t.felt;
    // The felt colour is full at the centre, alpha 120 at 55% of the radius and clear at the edge.
    felt.setColorAt(0, f);
    f.setAlpha(120);
    felt.setColorAt(0.55, f);
    f.setAlpha(0);
    felt.setColorAt(1, f);
    p.fillRect(image.rect(), felt);
    glow(p, QPointF(w * 0.5, h * 0.3), w * 0.35, QColor(0x61, 0x20, 0xEE, 70));
    // A faint diamond lattice, like a pressed felt.
    p.setPen(QPen(QColor(255, 255, 255, 9), 1.2));
    // A lattice step of h/14. Each line moves h across for h down (45°), and x runs from −h to w +
    // h so the diagonals reach every corner.
    const double step = h / 14.0;
    for (double x = -h; x < w + h; x += step) {
        p.drawLine(QPointF(x, 0), QPointF(x + h, h));
        p.drawLine(QPointF(x, h), QPointF(x + h, 0));
    }
    // Light rays from the top centre.
    p.save();
    p.translate(w / 2.0, -h * 0.1);
    for (int i = 0; i < 18; ++i) {
        p.rotate(i == 0 ? 100 : 9);
        QPainterPath ray;
        ray.moveTo(0, 0);
        ray.lineTo(-w * 0.03, h * 1.3);
        ray.lineTo(w * 0.03, h * 1.3);
        ray.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, i % 2 ? 6 : 3));
        p.drawPath(ray);
    }
    p.restore();
    // Sparkles only in the top 60%, seeded by the felt colour, so the two themes differ but stay
    // fixed from run to run.
    sparkles(p, QRectF(0, 0, w, h * 0.6), 70, quint32(t.felt.rgb()), 150);
    // The vignette is drawn last so it darkens the rays, lattice and sparkles too.
    QRadialGradient vignette(QPointF(w / 2.0, h / 2.0), w * 0.7);
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1.0, QColor(0, 0, 0, 190));
    p.fillRect(image.rect(), vignette);
    return image;
}

QImage headerPicture(const Theme &t)
{
    const int w = 1920, h = 150;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(40, 10, 30, 240));
    fill.setColorAt(1, QColor(12, 4, 14, 230));
    QPainterPath shape;
    // Full width at the top; the bottom edge sits at 78% of the height at the sides and dips to
    // the full height at the centre.
    shape.moveTo(0, 0);
    shape.lineTo(w, 0);
    shape.lineTo(w, h * 0.78);
    shape.cubicTo(w * 0.75, h * 0.78, w * 0.7, h, w * 0.5, h);
    shape.cubicTo(w * 0.3, h, w * 0.25, h * 0.78, 0, h * 0.78);
    shape.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape);
    QLinearGradient edge(0, 0, w, 0);
    edge.setColorAt(0, QColor(245, 196, 81, 40));
    edge.setColorAt(0.5, kGoldLight);
    edge.setColorAt(1, QColor(245, 196, 81, 40));
    p.setPen(QPen(QBrush(edge), 4));
    p.setBrush(Qt::NoBrush);
    QPainterPath rim;
    rim.moveTo(0, h * 0.78);
    // The rim follows the same curve but lies 2 px above the bottom, so the 4 px pen stays inside
    // the image.
    rim.cubicTo(w * 0.25, h * 0.78, w * 0.3, h - 2, w * 0.5, h - 2);
    rim.cubicTo(w * 0.7, h - 2, w * 0.75, h * 0.78, w, h * 0.78);
    p.drawPath(rim);
    // An accent glow centred on the dip at the bottom middle.
    glow(p, QPointF(w * 0.5, h), w * 0.2, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 50));
    return image;
}

QImage footerPicture(const Theme &t)
{
    const int w = 1750, h = 240;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The plate sits in the lower half of the canvas, and the glow above it fills the rest.
    const QRectF r(6, h * 0.45, w - 12, h * 0.5);
    glow(p, r.center(), w * 0.4, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 40));
    plate(p, r, QColor(38, 12, 40, 230), QColor(10, 4, 14, 240), r.height() / 2, 5);
    return image;
}

QImage logoPicture(const Theme &t)
{
    const int w = 800, h = 450;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(w / 2.0, h * 0.5);
    // The logo uses the theme's accent for its halo, so Game3 and Game4 differ only in this
    // colour.
    glow(p, c, h * 0.5, QColor(t.accent.red(), t.accent.green(), t.accent.blue(), 60));
    p.setPen(QPen(QColor(255, 200, 90, 150), 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, h * 0.4, h * 0.4);
    for (int i = 0; i < 24; ++i) {
        const double a = i * 15 * kPi / 180.0;
        glow(p, c + QPointF(std::cos(a), std::sin(a)) * h * 0.4, 6, QColor(255, 240, 190, i % 2 ? 140 : 230));
    }
    // The crown above the word.
    QPainterPath crown;
    const double cw = h * 0.26, ch = h * 0.13, top = h * 0.14;
    crown.moveTo(c.x() - cw / 2, top + ch);
    crown.lineTo(c.x() - cw / 2, top + ch * 0.25);
    crown.lineTo(c.x() - cw / 4, top + ch * 0.6);
    crown.lineTo(c.x(), top);
    crown.lineTo(c.x() + cw / 4, top + ch * 0.6);
    crown.lineTo(c.x() + cw / 2, top + ch * 0.25);
    crown.lineTo(c.x() + cw / 2, top + ch);
    crown.closeSubpath();
    p.setPen(QPen(QColor(90, 40, 0), 3));
    p.setBrush(goldGradient(top, top + ch));
    p.drawPath(crown);
    // "TARVO" is 112 px high with 10 px spacing, shrunk if it would exceed 92% of the width.
    outlinedText(p, QRectF(0, h * 0.33, w, h * 0.3), QStringLiteral("TARVO"), font(h * 0.25, QFont::Black, 10),
                 QBrush(goldGradient(h * 0.36, h * 0.6)));
    p.setFont(font(h * 0.06, QFont::Bold, 8));
    p.setPen(QColor(255, 230, 180, 230));
    p.drawText(QRectF(0, h * 0.64, w, h * 0.1), Qt::AlignCenter, QStringLiteral("ROULETTE"));
    return image;
}

void writeGame(assetgen::Writer &writer, const Theme &t)
{
    // Every name is prefixed by the theme's folder, so both games get the same file names in their
    // own folder.
    auto put = [&](const char *name, const QImage &image) { writer.image(t.folder + QLatin1String(name), image); };
    put("BG.png", background(t, 1920, 1080));
    put("Exit.png", roundIcon(t, Icon::Exit, QColor(200, 40, 50)));
    put("Info.png", roundIcon(t, Icon::Info, QColor(40, 110, 220)));
    put("User Id.png", labelPlate(t, Icon::User));
    put("Points.png", labelPlate(t, Icon::Coins));
    put("Win.png", labelPlate(t, Icon::Trophy));
    put("Date.png", labelPlate(t, Icon::Calendar));
    put("Time.png", labelPlate(t, Icon::Clock));
    put("gameid.png", labelPlate(t, Icon::Ticket));
    put("Total Bet.png", totalBetPlate(t));
    put("Timer.png", timerPlate(t));
    put("Strip.png", stripPicture());
    put("Bet Ok.png", buttonPicture(QStringLiteral("BET OK"), QColor(52, 200, 110), QColor(14, 110, 50),
                                    QString(QChar(0x2713))));
    put("Take.png", buttonPicture(QStringLiteral("TAKE"), QColor(255, 196, 60), QColor(190, 110, 10),
                                  QString(QChar(0x2605))));
    put("Cancel.png", buttonPicture(QStringLiteral("CANCEL"), QColor(236, 70, 70), QColor(150, 20, 24),
                                    QString(QChar(0x2715))));
    put("Previous Cancel.png", buttonPicture(QStringLiteral("PREVIOUS CANCEL"), QColor(70, 60, 140),
                                             QColor(28, 18, 70), QString(QChar(0x21B6))));
    put("Previous Bet.png", buttonPicture(QStringLiteral("PREVIOUS BET"), QColor(40, 120, 200), QColor(12, 50, 110),
                                          QString(QChar(0x21BB))));
    put("Logo.png", logoPicture(t));
    // Colours and values are paired by index, and the files are numbered from 1: "Coin 1.png" is
    // the 10-value blue chip.
    static const QColor coins[6] = {QColor(60, 130, 220), QColor(220, 60, 60),  QColor(40, 160, 80),
                                    QColor(30, 30, 36),   QColor(140, 60, 200), QColor(230, 150, 20)};
    static const int values[6] = {10, 50, 100, 500, 1000, 2000};
    for (int i = 0; i < 6; ++i)
        writer.image(t.folder + QStringLiteral("Coin %1.png").arg(i + 1), chipPicture(values[i], coins[i]));
}

// Both games get the full writeGame set; only Game3 gets the last-ten plate, and only Game4 gets
// the header and footer.
const assetgen::Registration roulettePictures([](assetgen::Writer &writer) {
    writeGame(writer, kGame3);
    writer.image(QStringLiteral("game3/Last 10 Win.png"), last10Plate(kGame3));
    writeGame(writer, kGame4);
    writer.image(QStringLiteral("game4/Header.png"), headerPicture(kGame4));
    writer.image(QStringLiteral("game4/Footer.png"), footerPicture(kGame4));
});

} // namespace
