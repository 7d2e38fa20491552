/*
 * Paints one bet spot of the roulette table: a soft white glow when highlighted, an optional
 * centred label with a drop shadow, and a chip picture with the amount printed on it when the
 * amount is positive. The setters store a value and ask for a repaint only when it actually
 * changes. paintEvent reads only those fields. Chip pixmaps are scaled from one shared image and
 * kept in a file-wide cache keyed by logical size and device pixel ratio.
 */
#include "roulette/ui/betspotview.h"

#include "core/assets.h"
#include "widgets/fonts.h"
#include "widgets/imagefit.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

namespace tarvo {

namespace {

const QImage &chipImage()
{
    // The image is loaded once, on first use. If the asset is missing it stays null and no chip is
    // ever drawn.
    static const QImage image(assetPath(QStringLiteral("assets/placedChip.png")));
    return image;
}

// Spots of one kind share a size, so a handful of scaled chips serves the whole table.
QPixmap chipAt(QSize size, qreal dpr)
{
    static QHash<QString, QPixmap> cache;
    // Example: a 40x40 chip box at ratio 2 gives the key "40x40@2", so every spot of that size and
    // ratio shares one pixmap.
    const QString key = QStringLiteral("%1x%2@%3").arg(size.width()).arg(size.height()).arg(dpr);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    QPixmap pixmap;
    // A null image or an empty size caches a null pixmap, and paintEvent then skips the chip.
    if (!chipImage().isNull() && !size.isEmpty()) {
        pixmap = QPixmap::fromImage(
            chipImage().scaled(size * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(dpr);
    }
    // Bounds the cache: once it holds more than 64 sizes, all of them are dropped and it refills
    // as spots repaint.
    if (cache.size() > 64)
        cache.clear();
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace

BetSpotView::BetSpotView(QString text, QWidget *parent) : QWidget(parent), text_(std::move(text)) {}

void BetSpotView::setAmountFitHeight(double height)
{
    if (height == amountFitHeight_)
        return;
    amountFitHeight_ = height;
    // The fit height only sizes the amount text, so without a chip there is nothing to redraw.
    if (amount_ > 0)
        update();
}

void BetSpotView::setAmount(int amount)
{
    if (amount == amount_)
        return;
    amount_ = amount;
    update();
}

void BetSpotView::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    update();
}

void BetSpotView::paintEvent(QPaintEvent *)
{
    // With no highlight, no label and no stake, nothing is drawn, so the table behind shows
    // through.
    if (!highlighted_ && text_.isEmpty() && amount_ <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();

    if (highlighted_) {
        QRadialGradient glow(box.center(), std::max(box.width(), box.height()) * 0.7);
        glow.setColorAt(0, QColor(255, 255, 255, 20)); // 8 %
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(box, glow);
        p.fillRect(box, QColor(255, 255, 255, 46)); // 18 %
    }

    if (!text_.isEmpty()) {
        QFont f = assetFont(kFontBernard, box.height() * 0.42, QFont::Bold);
        // Shrinks the label one pixel at a time until it fits within 80% of the width, never going
        // below 6 px.
        while (f.pixelSize() > 6 && QFontMetricsF(f).horizontalAdvance(text_) > box.width() * 0.8)
            f.setPixelSize(f.pixelSize() - 1);
        p.setFont(f);
        p.setPen(QColor(0, 0, 0, 140));
        p.drawText(box.translated(1, 1), Qt::AlignCenter, text_);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, text_);
    }

    if (amount_ <= 0)
        return;
    // Example: a 50x40 spot gives a side of 36.8, so the chip box is a 36.8 square centred in the
    // spot.
    const double side = std::min(box.width(), box.height()) * 0.92;
    const QRectF chipBox(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    const QPixmap chip = chipAt(chipBox.size().toSize(), devicePixelRatioF());
    if (!chip.isNull()) {
        const FittedRects fit = fitImage(ImageFit::Contain, chip.deviceIndependentSize(), chipBox);
        p.drawPixmap(fit.target, chip, QRectF(QPointF(0, 0), chip.size()));
    }

    const QString text = QString::number(amount_);
    QFont f = assetFont(kFontSagona, side * 0.36, QFont::Bold);
    const double fitHeight = amountFitHeight_ > 0 ? std::min(amountFitHeight_, side) : side;
    // The font is 36% of the smaller of the side and the fit height. For example, side 36.8 and
    // fit height 20 give int(7.2) = 7 px; the result is never below 6.
    f.setPixelSize(std::max(6, int(std::min(side * 0.36, fitHeight * 0.36))));
    while (f.pixelSize() > 6 && QFontMetricsF(f).horizontalAdvance(text) > side * 0.8)
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(QColor(0, 0, 0, 200));
    // The shadow is offset slightly down and right and drawn before the white text, so it sits
    // under it.
    p.drawText(chipBox.translated(1, 1.2), Qt::AlignCenter, text);
    p.setPen(Qt::white);
    p.drawText(chipBox, Qt::AlignCenter, text);
}

} // namespace tarvo
