/*
 * Draws six small icons from Qt paths, lines and arcs inside a square centred in the given box.
 * paintIcon sets a brush of the colour and no pen, then calls the helper for the icon. Filled
 * shapes use that state, while the stroked parts (lock shackle, arrow, rupee) set their own pen
 * and brush between save and restore. Every coordinate is a fraction of the square's side s, so an
 * icon scales with its box and keeps its proportions.
 */
#include "widgets/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvo {

namespace {

void person(QPainter &p, const QRectF &b)
{
    const double s = b.width();
    // The head is a circle of radius 0.2 s whose centre is 0.3 s from the top. At s = 24, the
    // centre is 7.2 px down and the radius is 4.8 px.
    p.drawEllipse(QPointF(b.center().x(), b.top() + s * 0.30), s * 0.20, s * 0.20);
    QPainterPath body;
    // The shoulders are the upper half of an ellipse whose box reaches past the icon's bottom. At
    // s = 24, it spans x from 2.88 to 21.12.
    const QRectF shoulders(b.left() + s * 0.12, b.top() + s * 0.56, s * 0.76, s * 0.70);
    body.moveTo(shoulders.left(), b.top() + s * 0.92);
    // A sweep of -180 degrees from 180 runs clockwise from the ellipse's left point over the top
    // to its right point.
    body.arcTo(shoulders, 180, -180);
    // Closing the path draws a straight edge back across the bottom.
    body.closeSubpath();
    p.drawPath(body);
}

void lock(QPainter &p, const QRectF &b, const QColor &colour)
{
    const double s = b.width();
    QPen pen(colour, s * 0.11);
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // drawArc angles are in sixteenths of a degree, so 0 to 180 * 16 is the upper half of the
    // ellipse, which forms the shackle's curve.
    p.drawArc(QRectF(b.left() + s * 0.28, b.top() + s * 0.08, s * 0.44, s * 0.48), 0, 180 * 16);
    // The ellipse's vertical centre is 0.08 + 0.24 = 0.32 s, so each leg starts at an end of the
    // arc. It reaches 0.46 s, inside the body, which starts at 0.44 s.
    p.drawLine(QPointF(b.left() + s * 0.28, b.top() + s * 0.32), QPointF(b.left() + s * 0.28, b.top() + s * 0.46));
    p.drawLine(QPointF(b.left() + s * 0.72, b.top() + s * 0.32), QPointF(b.left() + s * 0.72, b.top() + s * 0.46));
    // Restoring brings back the fill brush and no pen for the body.
    p.restore();
    QPainterPath body;
    body.addRoundedRect(QRectF(b.left() + s * 0.16, b.top() + s * 0.44, s * 0.68, s * 0.50), s * 0.08, s * 0.08);
    QPainterPath hole;
    hole.addEllipse(QPointF(b.center().x(), b.top() + s * 0.66), s * 0.07, s * 0.07);
    // subtracted() cuts the keyhole out of the body as a real hole, so whatever is under the icon
    // shows through it.
    p.drawPath(body.subtracted(hole));
}

void arrow(QPainter &p, const QRectF &b, const QColor &colour)
{
    const double s = b.width();
    p.save();
    p.setPen(QPen(colour, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double y = b.center().y();
    p.drawLine(QPointF(b.left() + s * 0.16, y), QPointF(b.right() - s * 0.18, y));
    // The head is an open polyline, not a filled triangle: two strokes start 0.46 s in from the
    // right edge and meet at the shaft's end.
    p.drawPolyline(QPolygonF{QPointF(b.right() - s * 0.46, b.top() + s * 0.22), QPointF(b.right() - s * 0.18, y),
                             QPointF(b.right() - s * 0.46, b.bottom() - s * 0.22)});
    p.restore();
}

void wallet(QPainter &p, const QRectF &b)
{
    const double s = b.width();
    QPainterPath body;
    body.addRoundedRect(QRectF(b.left() + s * 0.08, b.top() + s * 0.22, s * 0.84, s * 0.64), s * 0.10, s * 0.10);
    QPainterPath pocket;
    pocket.addRoundedRect(QRectF(b.left() + s * 0.56, b.top() + s * 0.42, s * 0.40, s * 0.24), s * 0.06, s * 0.06);
    QPainterPath stud;
    stud.addEllipse(QPointF(b.left() + s * 0.70, b.top() + s * 0.54), s * 0.05, s * 0.05);
    // Cutting the pocket out of the body leaves an outline around it, and the stud is added back
    // inside the cut. The bar drawn next spans 0.12 to 0.20 s and does not touch the body, which
    // starts at 0.22 s.
    p.drawPath(body.subtracted(pocket).united(stud));
    p.drawRect(QRectF(b.left() + s * 0.16, b.top() + s * 0.12, s * 0.60, s * 0.08));
}

void bank(QPainter &p, const QRectF &b)
{
    const double s = b.width();
    QPainterPath roof;
    roof.moveTo(b.left() + s * 0.06, b.top() + s * 0.34);
    roof.lineTo(b.center().x(), b.top() + s * 0.06);
    roof.lineTo(b.right() - s * 0.06, b.top() + s * 0.34);
    roof.closeSubpath();
    p.drawPath(roof);
    // Draws four columns 0.1 s wide at steps of 0.2 s. Their left edges are at 0.15, 0.35, 0.55
    // and 0.75 s, so the last ends at 0.85 s, inside the base's 0.06 to 0.94 s span.
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(b.left() + s * (0.15 + i * 0.2), b.top() + s * 0.42, s * 0.10, s * 0.34));
    p.drawRect(QRectF(b.left() + s * 0.06, b.top() + s * 0.80, s * 0.88, s * 0.12));
}

void rupee(QPainter &p, const QRectF &b, const QColor &colour)
{
    const double s = b.width();
    p.save();
    p.setPen(QPen(colour, s * 0.10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // l and r inset the glyph by 0.24 s on each side.
    const double l = b.left() + s * 0.24, r = b.right() - s * 0.24;
    p.drawLine(QPointF(l, b.top() + s * 0.16), QPointF(r, b.top() + s * 0.16));
    p.drawLine(QPointF(l, b.top() + s * 0.38), QPointF(r, b.top() + s * 0.38));
    QPainterPath bowl;
    bowl.moveTo(l, b.top() + s * 0.16);
    // The bowl starts at the top bar's left end, bulges 0.05 s past r, and returns to l at 0.58 s.
    // A straight diagonal then runs to 0.10 s above the bottom.
    bowl.cubicTo(QPointF(r + s * 0.05, b.top() + s * 0.14), QPointF(r + s * 0.05, b.top() + s * 0.60),
                 QPointF(l, b.top() + s * 0.58));
    bowl.lineTo(r - s * 0.02, b.bottom() - s * 0.10);
    p.drawPath(bowl);
    p.restore();
}

} // namespace

void paintIcon(QPainter &painter, Icon icon, const QRectF &box, const QColor &colour)
{
    // Uses the shorter side, so a 40 by 24 box gives a 24 by 24 square starting 8 px in from the
    // left.
    const double side = qMin(box.width(), box.height());
    const QRectF b(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // The caller's pen, brush and render hints are restored afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    switch (icon) {
    case Icon::Person: person(painter, b); break;
    case Icon::Lock: lock(painter, b, colour); break;
    case Icon::ArrowForward: arrow(painter, b, colour); break;
    case Icon::Wallet: wallet(painter, b); break;
    case Icon::Bank: bank(painter, b); break;
    case Icon::Rupee: rupee(painter, b, colour); break;
    }
    painter.restore();
}

} // namespace tarvo
