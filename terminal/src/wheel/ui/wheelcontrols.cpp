/*
 * Widgets for the wheel game's controls: a chip selector, a take button with a bet total, a
 * four-button grid, a row of numbered betting pads with stakes, and a logo and name overlay. Each
 * resizeEvent computes its geometry, most of it as fractions of the parent window's size, and
 * stores it for paintEvent. Pictures come from the look's assets. User actions leave through the
 * std::function callbacks passed to the constructors, and blinking is driven through the
 * BlinkHandle objects those constructors receive.
 */
#include "wheel/ui/wheelcontrols.h"

#include "widgets/custompressdetector.h"
#include "widgets/fonts.h"
#include "widgets/imagefit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantAnimation>

#include <cmath>

namespace tarvo {

namespace {

// Contain keeps the picture's aspect ratio inside `box`; a null picture or an empty box draws
// nothing.
void drawContained(QPainter &p, const QRectF &box, const QPixmap &picture)
{
    if (picture.isNull() || box.isEmpty())
        return;
    const FittedRects fitted = fitImage(ImageFit::Contain, QSizeF(picture.size()), box);
    p.drawPixmap(fitted.target, picture, fitted.source);
}

// Sizes come from the parent so the controls scale with the screen; a widget without a parent uses
// its own size.
double windowWidth(const QWidget *w) { return w->parentWidget() ? w->parentWidget()->width() : w->width(); }
double windowHeight(const QWidget *w) { return w->parentWidget() ? w->parentWidget()->height() : w->height(); }

// A soft yellow ring behind the selected chip (80 % opaque, blurred 15, spread 2).
QPixmap chipGlow(double diameter)
{
    const double blur = 15, spread = 2;
    // For diameter 60: side = 60 + 2*(2+15) = 94, inner = 32, outer radius 47.
    const double side = diameter + 2 * (spread + blur);
    QPixmap out(QSize(int(std::ceil(side)), int(std::ceil(side))));
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(side / 2, side / 2);
    const double inner = diameter / 2 + spread;
    QRadialGradient g(c, inner + blur);
    // The solid core ends at the spread edge; with inner 32 that is 32/47 ≈ 0.68 along the radius.
    const double edge = inner / (inner + blur);
    g.setColorAt(0, QColor(255, 235, 59, 204));
    g.setColorAt(edge, QColor(255, 235, 59, 204));
    // A middle stop 45% of the way into the blur (≈ 0.82 in the example) gives a soft falloff; min
    // keeps the stop within 1.
    g.setColorAt(std::min(1.0, edge + (1 - edge) * 0.45), QColor(255, 235, 59, 70));
    g.setColorAt(1, QColor(255, 235, 59, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, inner + blur, inner + blur);
    return out;
}

} // namespace

// SelectCurrentChip ----------------------------------------------------------------------------

SelectCurrentChip::SelectCurrentChip(const WheelLook &look, std::function<void(int)> onChip, QWidget *parent)
    : QWidget(parent), onChip_(std::move(onChip)), change_(new QVariantAnimation(this))
{
    // One picture per chip value, named after that value.
    for (size_t i = 0; i < kChips.size(); ++i)
        chips_[i] = loadAssetPixmap(look.asset(QString::number(kChips[i]) + QStringLiteral(".png")));
    change_->setStartValue(0.0);
    change_->setEndValue(1.0);
    change_->setDuration(kSelectMs);
    connect(change_, &QVariantAnimation::valueChanged, this, [this] {
        // Only the two chips that change size are drawn again.
        const double pad = cellRect(0).height() * 0.5;
        update(cellRect(selected_).adjusted(-pad, -pad, pad, pad).toAlignedRect());
        update(cellRect(previous_).adjusted(-pad, -pad, pad, pad).toAlignedRect());
    });
    setCursor(Qt::PointingHandCursor);
}

QRectF SelectCurrentChip::cellRect(int index) const
{
    // The grid keeps clear of the view's edges by the selected chip's glow.
    const double inset = width() / 6.0 * 0.12 + 18;
    const double cellW = (width() - 2 * inset) / 3.0;
    const double cellH = cellW / 2;
    return QRectF(inset + cellW * (index % 3), inset + (cellH + kRowGap) * (index / 3), cellW, cellH);
}

void SelectCurrentChip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Built for a chip grown to 1.2 times the cell height, which is its full size in paintEvent.
    glow_ = chipGlow(cellRect(0).height() * 1.2);
}

void SelectCurrentChip::setSelected(int value)
{
    int index = -1;
    // A linear search; if a value appeared twice, the last match would win.
    for (size_t i = 0; i < kChips.size(); ++i)
        if (kChips[i] == value)
            index = int(i);
    if (index < 0 || index == selected_) {
        // Clearing the selection repaints at once without animating.
        if (index < 0 && selected_ >= 0) { // a value the selector does not offer: none is selected
            previous_ = selected_;
            selected_ = -1;
            update();
        }
        return;
    }
    previous_ = selected_;
    selected_ = index;
    // Stopping and then starting restarts from 0 even mid-change, so a quick second pick snaps the
    // earlier growth to its new start.
    change_->stop();
    change_->start();
}

double SelectCurrentChip::growth(int index) const
{
    // When idle, t is 1: the selected chip is fully grown and the previous one is back at rest.
    const double t = change_->state() == QAbstractAnimation::Running ? change_->currentValue().toDouble() : 1.0;
    if (index == selected_)
        return t;
    if (index == previous_ && previous_ != selected_)
        return 1.0 - t;
    return 0.0;
}

void SelectCurrentChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < int(kChips.size()); ++i) {
        const QRectF cell = cellRect(i);
        const double g = growth(i);
        // A chip grows by up to 20%: a cell 90 high gives a box of 108 at g = 1.
        const double side = cell.height() * (1 + 0.2 * g);
        const QRectF box(cell.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        if (g > 0 && !glow_.isNull()) {
            p.setOpacity(g);
            // The glow scales with the chip; at g = 1 it is drawn at its built size, and at g =
            // 0.5 it is drawn at 1.1/1.2 of that size.
            const QSizeF gs = QSizeF(glow_.size()) * (side / (cell.height() * 1.2));
            p.drawPixmap(QRectF(cell.center() - QPointF(gs.width() / 2, gs.height() / 2), gs), glow_, QRectF(glow_.rect()));
            p.setOpacity(1);
        }
        drawContained(p, box, chips_[i]);
    }
}

void SelectCurrentChip::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the release position counts; a release outside every cell is ignored.
    for (int i = 0; i < int(kChips.size()); ++i) {
        if (cellRect(i).contains(event->position())) {
            onChip_(kChips[size_t(i)]);
            return;
        }
    }
}

// TakeAndBettotalWidget ------------------------------------------------------------------------

TakeAndBettotalWidget::TakeAndBettotalWidget(const WheelLook &look, const BlinkHandle &takeBlink, std::function<void()> onTake,
                                             QWidget *parent)
    : QWidget(parent), look_(look), take_(new PictureButton(look.asset(QStringLiteral("take.png")), takeBlink, this)),
      totalPicture_(loadAssetPixmap(look.asset(QStringLiteral("bettotal.png"))))
{
    take_->setObjectName(QStringLiteral("take"));
    connect(take_, &QAbstractButton::clicked, this, [onTake] { onTake(); });
}

void TakeAndBettotalWidget::setTotal(int total)
{
    // Zero or negative totals show no text, and the repaint happens only when the text changes and
    // covers just the total's box.
    const QString text = total >= 1 ? QString::number(total) : QString();
    if (text == total_)
        return;
    total_ = text;
    update(totalRect_.toAlignedRect());
}

void TakeAndBettotalWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double W = windowWidth(this), H = windowHeight(this);
    // Both boxes are 12% of the window on each axis; on a 1920x1080 window that is 230.4x129.6.
    const QSizeF box(0.12 * W, 0.12 * H);
    // The gap is either 1.3% of the window height or a fixed 10 px, depending on the look.
    const double gap = look_.takeGapOfH ? 0.013 * H : 10;
    // The take button sits above the total, and the pair is centred vertically in the widget.
    const double top = (height() - 2 * box.height() - gap) / 2;
    const double left = (width() - box.width()) / 2;
    take_->setGeometry(QRectF(QPointF(left, top), box).toRect());
    totalRect_ = QRectF(QPointF(left, top + box.height() + gap), box);
}

void TakeAndBettotalWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawContained(p, totalRect_, totalPicture_);
    // The picture's caption takes its upper part.
    const QRectF value(totalRect_.left(), totalRect_.top() + totalRect_.height() * 0.38, totalRect_.width(),
                       totalRect_.height() * 0.5);
    drawCentredText(p, value, total_, look_.amountText, totalRect_.height() * 0.3);
}

// RightsideButtons -----------------------------------------------------------------------------

RightsideButtons::RightsideButtons(const WheelLook &look, const BlinkHandle &betOkBlink, const BlinkHandle &prevBetBlink,
                                   std::function<void(Button)> onButton, QWidget *parent)
    : QWidget(parent)
{
    // resizeEvent places buttons by their index in buttons_, which is the Button value, not their
    // order in this list.
    const struct {
        Button which;
        const char *picture;
        const char *name;
        const BlinkHandle *blink;
    } specs[] = {{Cancel, "cancel.png", "cancel", nullptr},
                 {PreviousBet, "prevbet.png", "previousBet", &prevBetBlink},
                 {BetOk, "betok.png", "betOk", &betOkBlink},
                 {PreviousCancel, "prevcancel.png", "previousCancel", nullptr}};
    for (const auto &s : specs) {
        // Buttons with no blink get a default-constructed BlinkHandle.
        auto *button = new PictureButton(look.asset(QLatin1String(s.picture)), s.blink ? *s.blink : BlinkHandle(), this);
        button->setObjectName(QLatin1String(s.name));
        const Button which = s.which;
        connect(button, &QAbstractButton::clicked, this, [onButton, which] { onButton(which); });
        buttons_[which] = button;
    }
}

void RightsideButtons::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double W = windowWidth(this), H = windowHeight(this);
    const QSizeF box(0.12 * W, 0.12 * H);
    // The space left beside two columns (and above two rows) is split into three equal gaps.
    const double gapX = (width() - 2 * box.width()) / 3;
    const double gapY = (height() - 2 * box.height()) / 3;
    for (int i = 0; i < 4; ++i) {
        const QPointF at(gapX + (i % 2) * (box.width() + gapX), gapY + (i / 2) * (box.height() + gapY));
        buttons_[size_t(i)]->setGeometry(QRectF(at, box).toRect());
    }
}

// PadCell and BettingScreen --------------------------------------------------------------------

PadCell::PadCell(const WheelLook &look, const QString &number, const BlinkHandle &blink, QWidget *parent)
    : QWidget(parent), look_(look), field_(loadAssetPixmap(look.asset(QStringLiteral("placedamt.png")))),
      picture_(new BlinkingImage(look.asset(number + QStringLiteral(".png")), look.asset(number + QStringLiteral(".png")),
                                 std::nullopt, std::nullopt, ImageFit::Fill, blink, this))
{
}

void PadCell::setUnit(double unit, double gap)
{
    unit_ = unit;
    // The stake field fills the top half-unit and the picture sits below it after `gap`; unit 100
    // and gap 2 give a 100x66 picture at y 52, clipped to an ellipse.
    const QRectF pictureBox(0, unit / 2 + gap, unit, unit * 2 / 3);
    picture_->setGeometry(pictureBox.toRect());
    picture_->setPictureSize(pictureBox.width(), pictureBox.height());
    picture_->setMask(QRegion(QRect(QPoint(0, 0), pictureBox.toRect().size()), QRegion::Ellipse));
    update();
}

void PadCell::setStake(int stake)
{
    const QString text = stake > 0 ? QString::number(stake) : QString();
    if (text == stake_)
        return;
    stake_ = text;
    update(QRectF(0, 0, unit_, unit_ / 2).toAlignedRect());
}

void PadCell::paintEvent(QPaintEvent *event)
{
    const QRectF field(0, 0, unit_, unit_ / 2);
    // A blink of the picture below repaints nothing of the field.
    if (!event->rect().intersects(field.toAlignedRect()))
        return;
    QPainter p(this);
    const double dpr = devicePixelRatioF();
    const QSize fieldPixels = (field.size() * dpr).toSize();
    // The scaled field is cached and rebuilt only when its pixel size or the device pixel ratio
    // changes.
    if (!field_.isNull() && !fieldPixels.isEmpty() &&
        (sizedField_.size() != fieldPixels || sizedField_.devicePixelRatio() != dpr)) {
        sizedField_ = field_.scaled(fieldPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        sizedField_.setDevicePixelRatio(dpr);
    }
    if (!sizedField_.isNull())
        p.drawPixmap(field.topLeft(), sizedField_);
    if (!stake_.isEmpty()) {
        // The font grows with the unit, with a floor of 1 point.
        p.setFont(assetFont(kFontBernard, std::max(1.0, look_.stakeTextOfU * unit_), QFont::Bold));
        p.setPen(look_.amountText);
        p.drawText(field, Qt::AlignCenter, stake_);
    }
}

BettingScreen::BettingScreen(const WheelLook &look, Callbacks callbacks, QWidget *parent) : QWidget(parent)
{
    for (const QString &number : padNumbers) {
        // Each number's handle is shared by its cell's picture and by blinkKeys_, which
        // setBlinking uses to drive it.
        BlinkHandle key;
        auto *cell = new PadCell(look, number, key, nullptr);
        // Every callback captures its pad's number, so one callback serves all pads.
        auto *detector = new CustomPressDetector(
            cell, [cb = callbacks.onTap, number] { cb(number); },
            [cb = callbacks.onLongPressStart, number] { cb(number); },
            [cb = callbacks.onLongPressEnd, number] { cb(number); }, this);
        detector->setObjectName(QStringLiteral("number") + number);
        detector->setCursor(Qt::PointingHandCursor);
        blinkKeys_.emplace(number, key);
        cells_.emplace(number, cell);
        detectors_.emplace(number, detector);
    }
}

double BettingScreen::rowHeight(double windowWidth)
{
    // Matches setUnit's layout: with window width 1000, u = 85 and the row is 42.5 + 2 + 56.67 ≈
    // 101.2 high.
    const double u = 0.085 * windowWidth;
    return u / 2 + 0.002 * windowWidth + u * 2 / 3;
}

void BettingScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double W = width();
    const double u = 0.085 * W;
    // Ten pads take 85% of the width, and the rest becomes eleven equal gaps, including one at
    // each end.
    const double gap = (W - 10 * u) / 11; // evenly spaced
    for (int i = 0; i < padNumbers.size(); ++i) {
        const QString &number = padNumbers[i];
        detectors_[number]->setGeometry(QRectF(gap + i * (u + gap), 0, u, height()).toRect());
        cells_[number]->setUnit(u, 0.002 * W);
    }
}

void BettingScreen::setStakes(const std::map<QString, int> &stakes)
{
    for (auto &[number, cell] : cells_) {
        const auto it = stakes.find(number);
        // Numbers absent from `stakes` get 0, which clears their text.
        cell->setStake(it == stakes.end() ? 0 : it->second);
    }
}

void BettingScreen::setBlinking(const std::set<QString> &numbers)
{
    for (auto &[number, key] : blinkKeys_) {
        // Numbers in `numbers` that have no pad are ignored.
        if (numbers.count(number) > 0)
            key.startBlinking();
        else
            key.stopBlinking();
    }
}

bool BettingScreen::isBlinking(const QString &number) const
{
    const auto it = blinkKeys_.find(number);
    // Unknown numbers report false; detector and cell likewise return nullptr for them.
    return it != blinkKeys_.end() && it->second.isBlinking();
}

CustomPressDetector *BettingScreen::detector(const QString &number) const
{
    const auto it = detectors_.find(number);
    return it == detectors_.end() ? nullptr : it->second;
}

PadCell *BettingScreen::cell(const QString &number) const
{
    const auto it = cells_.find(number);
    return it == cells_.end() ? nullptr : it->second;
}

// TarvoWidget ----------------------------------------------------------------------------------

TarvoWidget::TarvoWidget(const WheelLook &look, QWidget *parent)
    : QWidget(parent), logoPath_(look.asset(QStringLiteral("tarvologo.png"))),
      namePath_(look.asset(QStringLiteral("tarvoname.png")))
{
    // An overlay only: clicks pass through to the widgets beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPixmap logo = loadAssetPixmap(logoPath_);
    // The logo is cropped to the box that opaqueBounds reports; if that box is empty, the whole
    // picture is used.
    logoContent_ = opaqueBounds(logo.toImage(), 96);
    if (logoContent_.isEmpty())
        logoContent_ = logo.rect();
    // Once measured, the picture is released; it is loaded again only when the cache is redrawn.
    releaseAssetPixmap(logo);
}

QRectF TarvoWidget::nameRect() const
{
    const double W = windowWidth(this), H = windowHeight(this);
    const QSizeF size(0.3 * W, 0.05 * H);
    // The name box is 30% of the window wide and 5% tall, starts at 8% of the window width, and
    // its bottom sits 17% of the window height above the widget's bottom.
    return {QPointF(0.08 * W, height() - 0.17 * H - size.height()), size};
}

// Over the ribbon, no taller than the wheel's foot: the hub and the result band stay clear.
QRectF TarvoWidget::logoRect() const
{
    const QRectF name = nameRect();
    const double h = 0.15 * windowHeight(this);
    // The box is as wide as the name and 15% of the window high, with its bottom at the name's
    // vertical centre.
    const QRectF box(name.left(), name.center().y() - h, name.width(), h);
    return fitImage(ImageFit::Contain, QSizeF(logoContent_.size()), box).target;
}

void TarvoWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double dpr = devicePixelRatioF();
    // The cache is redrawn at device-pixel size on every resize; an empty size leaves it null and
    // nothing is drawn.
    cache_ = QPixmap((QSizeF(size()) * dpr).toSize());
    cache_.setDevicePixelRatio(dpr);
    cache_.fill(Qt::transparent);
    if (cache_.isNull())
        return;
    // The pictures are loaded for the drawing only: the cache holds them at the size shown.
    QPainter p(&cache_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPixmap logo = loadAssetPixmap(logoPath_);
    if (!logo.isNull() && !logoContent_.isEmpty())
        p.drawPixmap(logoRect(), logo, QRectF(logoContent_));
    releaseAssetPixmap(logo);
    QPixmap name = loadAssetPixmap(namePath_);
    drawContained(p, nameRect(), name);
    releaseAssetPixmap(name);
}

void TarvoWidget::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRectF r(event->rect());
    const double dpr = cache_.devicePixelRatio();
    // Only the dirty area is copied, with the source rectangle converted to device pixels.
    p.drawPixmap(r, cache_, QRectF(r.topLeft() * dpr, r.size() * dpr));
}

} // namespace tarvo
