#include "roulette/ui/tablestandin.h"

#include <QPainter>

#include <cmath>

namespace tarvo {

TableStandIn::TableStandIn(QWidget *parent) : QWidget(parent)
{
    // Presses made during the animation pass through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

QImage TableStandIn::pictureOf(QWidget *table, const QRect &at)
{
    // The table is laid out at `at` before it is rendered. After cover() it therefore stays at
    // `to`, the second rectangle.
    table->setGeometry(at);
    const double dpr = table->devicePixelRatioF();
    // Sized in device pixels: 400×300 at a ratio of 2 gives an 800×600 image. Its pixel ratio
    // makes it paint at 400×300.
    QImage picture(at.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    table->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

void TableStandIn::cover(QWidget *table, const QRect &from, const QRect &to)
{
    // Covering another table first gives the one already covered back.
    if (table_ && table_ != table)
        uncover();
    table_ = table;
    from_ = pictureOf(table, from);
    to_ = pictureOf(table, to);
    table->hide();
    setGeometry(from);
    stackUnder(table);
    show();
    update();
}

void TableStandIn::uncover()
{
    hide();
    from_ = QImage();
    to_ = QImage();
    if (table_)
        table_->show();
    table_ = nullptr;
}

void TableStandIn::paintEvent(QPaintEvent *)
{
    if (from_.isNull() || to_.isNull())
        return;
    const auto distance = [this](const QImage &picture) {
        const QSizeF s = picture.deviceIndependentSize();
        return std::abs(s.width() - width()) + std::abs(s.height() - height());
    };
    const QImage &picture = distance(from_) <= distance(to_) ? from_ : to_;
    QPainter p(this);
    // In motion the fast filter; a picture at its own size is copied as it is.
    p.drawImage(QRectF(rect()), picture);
}

} // namespace tarvo
