// The roulette table pictures of Game3 and Game4 and the chip that the bet spots show. The table
// is printed from the layout the terminal places its bet spots with.
#include "assetgen.h"

#include "roulette/tablelayout.h"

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

namespace tl = tarvo::tablelayout;

constexpr double kPi = 3.14159265358979323846;

const QColor kFelt(14, 92, 52);
const QColor kFeltDark(6, 52, 30);
const QColor kLine(236, 224, 190);
const QColor kGold(222, 178, 74);
const QColor kRed(196, 22, 28);
const QColor kBlack(22, 22, 24);

QFont bold(double pixelSize)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setWeight(QFont::Bold);
    return f;
}

// Text centred in a box, shrunk until it fits the box's width.
void centredText(QPainter &p, const QRectF &box, const QString &text, double size, const QColor &colour)
{
    QFont f = bold(size);
    while (QFontMetricsF(f).horizontalAdvance(text) > box.width() * 0.86 && f.pixelSize() > 6)
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(QColor(0, 0, 0, 150));
    p.drawText(box.translated(1.5, 1.5), Qt::AlignCenter, text);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}

void plate(QPainter &p, const QRectF &r, const QColor &fill, double radius)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, fill.lighter(135));
    g.setColorAt(1, fill.darker(120));
    p.setPen(QPen(QColor(0, 0, 0, 90), 1.2));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
}

void diamond(QPainter &p, const QRectF &box, const QColor &fill)
{
    const QPointF c = box.center();
    const double w = std::min(box.width() * 0.8, box.height() * 2.6);
    const double h = box.height() * 0.84;
    QPainterPath path;
    path.moveTo(c.x() - w / 2, c.y());
    path.lineTo(c.x(), c.y() - h / 2);
    path.lineTo(c.x() + w / 2, c.y());
    path.lineTo(c.x(), c.y() + h / 2);
    path.closeSubpath();
    p.setPen(QPen(kLine, 1.5));
    p.setBrush(fill);
    p.drawPath(path);
}

QImage table(tl::Zeros zeros, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const tl::Units u{QSizeF(size)};
    const double line = std::max(1.5, u.ch * 0.025);

    // Felt with a soft light in the middle and a faint weave.
    const QRectF all(0, 0, u.W, u.H);
    QRadialGradient felt(all.center(), u.W * 0.6);
    felt.setColorAt(0, kFelt.lighter(118));
    felt.setColorAt(1, kFeltDark);
    p.setPen(Qt::NoPen);
    p.setBrush(felt);
    p.drawRoundedRect(all, u.ch * 0.12, u.ch * 0.12);
    QRandomGenerator rng(1234);
    for (int i = 0; i < int(u.W * u.H / 180); ++i) {
        p.setPen(QColor(255, 255, 255, rng.bounded(4, 10)));
        p.drawPoint(QPointF(rng.bounded(u.W), rng.bounded(u.H)));
    }

    // Number cells, all numbers in one size: the widest that lets "36" fit its plate.
    const double inset = u.ch * 0.11;
    const double plateWidth = u.cw - 2.2 * inset;
    double numberSize = u.ch * 0.4;
    while (numberSize > 6 && QFontMetricsF(bold(numberSize)).horizontalAdvance(QStringLiteral("36")) > plateWidth * 0.86)
        numberSize -= 1;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 12; ++c) {
            const int n = tl::kGrid[r][c];
            const QRectF cell(u.x0 + c * u.cw, r * u.ch, u.cw, u.ch);
            const QRectF inner = cell.adjusted(inset * 1.1, inset, -inset * 1.1, -inset);
            plate(p, inner, tl::isRed(n) ? kRed : kBlack, u.ch * 0.09);
            centredText(p, inner, QString::number(n), numberSize, Qt::white);
        }
    }

    // The zero column and its cells (the cells print no digits: the spots draw them).
    const QRectF zeroColumn(0, 0, u.x0, 3 * u.ch);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(10, 120, 62, 120));
    p.drawRect(zeroColumn);
    for (const tl::SpotPlace &s : tl::spots(zeros, QSizeF(size))) {
        if (s.kind != tl::SpotKind::Zero)
            continue;
        const QRectF cell = s.rect.adjusted(u.x0 * 0.12, u.ch * 0.04, -u.x0 * 0.12, -u.ch * 0.04);
        plate(p, cell, QColor(20, 150, 72), u.ch * 0.12);
    }

    // Columns "2 to 1".
    for (int r = 0; r < 3; ++r) {
        const QRectF box = tl::columnSpot(u, r);
        centredText(p, box, QStringLiteral("2 to 1"), u.ch * 0.24, kLine);
    }

    // Outside bets: dozens, then even-money; the boxes start below the grid.
    const double gridBottom = 3 * u.ch;
    for (int i = 0; i < 3; ++i) {
        QRectF box = tl::dozenSpot(u, i);
        box.setTop(std::max(box.top(), gridBottom + line));
        p.setPen(QPen(kLine, line));
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawRect(box);
        centredText(p, box, QString::fromLatin1(tl::kDozenLabels[i]), box.height() * 0.5, kLine);
    }
    for (int i = 0; i < 6; ++i) {
        const QRectF box = tl::evenMoneySpot(u, i);
        p.setPen(QPen(kLine, line));
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawRect(box);
        const QString label = QString::fromLatin1(tl::kEvenMoneyLabels[i]);
        if (label == QLatin1String("RED"))
            diamond(p, box, kRed);
        else if (label == QLatin1String("BLACK"))
            diamond(p, box, kBlack);
        centredText(p, box, label, box.height() * 0.46, kLine);
    }

    // Grid lines over the plates: cells, zero column and columns.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kLine, line));
    for (int r = 0; r <= 3; ++r)
        p.drawLine(QPointF(0, r * u.ch), QPointF(tl::columnSpot(u, 0).right(), r * u.ch));
    for (int c = 0; c <= 12; ++c)
        p.drawLine(QPointF(u.x0 + c * u.cw, 0), QPointF(u.x0 + c * u.cw, 3 * u.ch));
    p.drawLine(QPointF(tl::columnSpot(u, 0).right(), 0), QPointF(tl::columnSpot(u, 0).right(), 3 * u.ch));
    p.drawLine(QPointF(line / 2, 0), QPointF(line / 2, 3 * u.ch));

    // A gold frame around the whole table.
    p.setPen(QPen(kGold, line * 2));
    p.drawRoundedRect(all.adjusted(line, line, -line, -line), u.ch * 0.12, u.ch * 0.12);
    return image;
}

// A casino chip: a coloured disc with white edge inserts, a gold ring and a plain centre that
// leaves room for the amount printed over it.
QImage placedChip()
{
    const int size = 160;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    const double r = size / 2.0 - 4;

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(c + QPointF(2, 3), r, r);
    QRadialGradient body(c - QPointF(r * 0.3, r * 0.3), r * 1.4);
    body.setColorAt(0, QColor(70, 90, 210));
    body.setColorAt(1, QColor(22, 30, 110));
    p.setBrush(body);
    p.drawEllipse(c, r, r);
    // Edge inserts.
    p.setBrush(QColor(245, 245, 245));
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4;
        QPainterPath insert;
        insert.moveTo(c + QPointF(std::cos(a - 0.16) * r, std::sin(a - 0.16) * r));
        insert.lineTo(c + QPointF(std::cos(a + 0.16) * r, std::sin(a + 0.16) * r));
        insert.lineTo(c + QPointF(std::cos(a + 0.19) * r * 0.74, std::sin(a + 0.19) * r * 0.74));
        insert.lineTo(c + QPointF(std::cos(a - 0.19) * r * 0.74, std::sin(a - 0.19) * r * 0.74));
        insert.closeSubpath();
        p.drawPath(insert);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGold, 5));
    p.drawEllipse(c, r * 0.66, r * 0.66);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1.5, Qt::DashLine));
    p.drawEllipse(c, r * 0.58, r * 0.58);
    QRadialGradient centre(c, r * 0.62);
    centre.setColorAt(0, QColor(60, 76, 190));
    centre.setColorAt(1, QColor(30, 40, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(centre);
    p.drawEllipse(c, r * 0.56, r * 0.56);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 120), 2));
    p.drawEllipse(c, r, r);
    return image;
}

// Printed at one and a half times the table's size on a 1920 × 1080 screen; the terminal
// stretches the picture to its table box.
const assetgen::Registration registration([](assetgen::Writer &writer) {
    writer.image(QStringLiteral("game3/table.png"), table(tl::Zeros::Single, QSize(2016, 612)));
    writer.image(QStringLiteral("game4/table.png"), table(tl::Zeros::Double, QSize(1772, 797)));
    writer.image(QStringLiteral("placedChip.png"), placedChip());
});

} // namespace
