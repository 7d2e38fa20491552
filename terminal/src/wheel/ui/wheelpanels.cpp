/*
 * Implements the wheel screen's picture panels: a picture button, a turning loading arc, the top
 * row of fields between Info and Close, the joker counts, the last-ten results, a one-line message
 * and the countdown. Each widget loads its pictures from the look's asset folder in its
 * constructor and computes boxes from its current size when laid out or painted. Sizes that follow
 * the look's fractions use the parent widget's width or height when there is a parent. The arc and
 * the countdown animate by repainting from the signals of a frame clock or a ping-pong driver.
 */
#include "wheel/ui/wheelpanels.h"

#include "widgets/blinkingimage.h"
#include "widgets/fonts.h"
#include "widgets/frameclock.h"
#include "widgets/pingpong.h"
#include "widgets/scale.h"

#include <QPainter>

#include <cmath>

namespace tarvo {

namespace {

// Pictures are drawn into boxes at high filter quality.
void drawPicture(QPainter &p, const QRectF &box, const QPixmap &picture)
{
    // A null picture or an empty box draws nothing; otherwise the whole pixmap, in device pixels,
    // is scaled into the box.
    if (picture.isNull() || box.isEmpty())
        return;
    p.drawPixmap(box, picture, QRectF(picture.rect()));
}

QSizeF naturalSize(const QPixmap &picture)
{
    // Divides by the device pixel ratio, so a 200 × 100 pixel picture at ratio 2 gives a logical
    // size of 100 × 50.
    return picture.isNull() ? QSizeF() : QSizeF(picture.size()) / picture.devicePixelRatioF();
}

} // namespace

void drawCentredText(QPainter &painter, const QRectF &box, const QString &text, const QColor &colour,
                     double pixelSize, bool bold)
{
    if (text.isEmpty())
        return;
    // The pixel size is clamped to at least 1, so a very small box never asks for a zero or
    // negative font size.
    painter.setFont(assetFont(kFontBernard, std::max(1.0, pixelSize), bold ? QFont::Bold : QFont::Normal));
    painter.setPen(colour);
    // Text wider than the box is not wrapped, because of the single-line flag.
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

// PictureButton --------------------------------------------------------------------------------

PictureButton::PictureButton(const QString &path, const BlinkHandle &handle, QWidget *parent)
    : QAbstractButton(parent), image_(new BlinkingImage(path, path, std::nullopt, std::nullopt, ImageFit::Contain, handle, this))
{
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The paint event is empty, so this child image, kept at the button's full size, is all that
    // is drawn.
    image_->setGeometry(rect());
    image_->setPictureSize(width(), height());
}

// LoadingArc -----------------------------------------------------------------------------------

LoadingArc::LoadingArc(QColor colour, QWidget *parent) : QWidget(parent), colour_(colour), clock_(new FrameClock(this))
{
    // Clicks pass through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    clock_->watch(this);
    // Each clock tick repaints, so the arc's angle follows the elapsed time.
    connect(clock_, &FrameClock::tick, this, [this] { update(); });
}

void LoadingArc::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height()) * 0.8;
    const QRectF box(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
    p.setPen(QPen(colour_, std::max(2.0, side * 0.1), Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, and a negative angle turns clockwise. At 450 ms: 450 /
    // 900 = 0.5 turn, which is -180° or -2880.
    const int start = int(-double(clock_->elapsedMs() % kTurnMs) / kTurnMs * 360.0 * 16);
    // A 270° span leaves a quarter of the circle open, so the turning shows.
    p.drawArc(box, start, 270 * 16);
}

void LoadingArc::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The clock runs only between show and hide, so a hidden arc requests no frames.
    clock_->start();
}

void LoadingArc::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    clock_->stop();
}

// TopPanel -------------------------------------------------------------------------------------

TopPanel::TopPanel(const WheelLook &look, std::function<void()> onInfo, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), look_(look), info_(new PictureButton(look.asset(QStringLiteral("info.png")), {}, this)),
      close_(new PictureButton(look.asset(QStringLiteral("close.png")), {}, this))
{
    info_->setObjectName(QStringLiteral("info"));
    close_->setObjectName(QStringLiteral("close"));
    connect(info_, &QAbstractButton::clicked, this, [onInfo] { onInfo(); });
    connect(close_, &QAbstractButton::clicked, this, [onClose] { onClose(); });
    // The order of the names matches the Field enum: User, Balance, Ticket, Draw, Win.
    static const char *const names[FieldCount] = {"userid.png", "point.png", "gameid.png", "datetime.png", "winning.png"};
    for (int i = 0; i < FieldCount; ++i)
        pictures_[i] = loadAssetPixmap(look.asset(QLatin1String(names[i])));
}

void TopPanel::setText(Field field, const QString &text)
{
    // Unchanged text causes no repaint, and a change repaints only that field's box.
    if (texts_[field] == text)
        return;
    texts_[field] = text;
    update(rects_[field].toAlignedRect());
}

QRectF TopPanel::pictureRect(Field field) const { return rects_[field]; }

void TopPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Fractions are taken of the parent window when there is one, not of the panel.
    const QWidget *screen = parentWidget() ? parentWidget() : this;
    const double W = screen->width();
    const double H = screen->height();
    const double h = height();
    // Game2's gaps and icons are in design units, scaled with the window as such sizes are
    // (about Game1's fractions of the width at 1920 x 1080).
    const Scale s = Scale::of(this);
    // Without the fixed panel, at W = 1920 the gap is 44.16 and the icon and right gap are 53.76
    // each.
    const double gapLeft = look_.fixedTopPanel ? s.h(25) : 0.023 * W;
    const double icon = look_.fixedTopPanel ? s.h(30) : 0.028 * W;
    const double gapRight = look_.fixedTopPanel ? s.h(30) : 0.028 * W;
    info_->setGeometry(QRectF(gapLeft, (h - icon) / 2, icon, icon).toRect());
    const double closeLeft = width() - gapRight - icon;
    close_->setGeometry(QRectF(closeLeft, (h - icon) / 2, icon, icon).toRect());
    const double left = gapLeft + icon;
    // The room between Info and Close is split into five equal shares, with each picture centred
    // in its share. At W = 1920: closeLeft = 1812.48, left = 97.92, share ≈ 342.9.
    const double share = (closeLeft - left) / double(FieldCount);
    for (int i = 0; i < FieldCount; ++i) {
        QSizeF size;
        if (look_.fixedTopPanel)
            size = QSizeF((i == Draw ? 0.16 : 0.14) * W, 0.13 * H);
        else
            size = naturalSize(pictures_[i]);
        // Width and height are bounded separately, so a picture larger than its share or the panel
        // height can lose its aspect ratio.
        size = size.boundedTo(QSizeF(share, h));
        const QPointF centre(left + share * (i + 0.5), h / 2);
        rects_[i] = QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
    }
}

void TopPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < FieldCount; ++i) {
        drawPicture(p, rects_[i], pictures_[i]);
        // The pictures carry their caption in the upper third; the value goes below it.
        const QRectF r = rects_[i];
        // The value box runs from 36 % to 92 % of the picture's height, and the font size is 36 %
        // of that height.
        const QRectF valueBox(r.left(), r.top() + r.height() * 0.36, r.width(), r.height() * 0.56);
        drawCentredText(p, valueBox, texts_[i], look_.panelText, r.height() * 0.36);
    }
}

// Last3Jokers ----------------------------------------------------------------------------------

Last3Jokers::Last3Jokers(const WheelLook &look, QWidget *parent)
    : QWidget(parent), look_(look), base_(loadAssetPixmap(look.asset(QStringLiteral("jokerbase.png"))))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    static const char *const names[3] = {"redjoker.png", "yellowjoker.png", "greenjoer.png"};
    for (int i = 0; i < 3; ++i)
        jokers_[i] = loadAssetPixmap(look.asset(QLatin1String(names[i])));
}

void Last3Jokers::setCounts(int count2X, int count3X, int count4X)
{
    counts_ = {QString::number(count2X), QString::number(count3X), QString::number(count4X)};
    update();
}

void Last3Jokers::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawPicture(p, rect(), base_);
    // The joker size is a fraction of the window width, so it matches the look's numbers and not
    // this widget's width.
    const double W = parentWidget() ? parentWidget()->width() : width();
    const QSizeF joker(look_.jokerW * W, look_.jokerH * W);
    for (int i = 0; i < 3; ++i) {
        // The centres lie at 1/6, 3/6 and 5/6 of the width, and each count is centred in its
        // third.
        const double cx = width() * (1 + 2 * i) / 6.0;
        const QRectF jokerBox(QPointF(cx - joker.width() / 2, height() * 0.34 - joker.height() / 2), joker);
        drawPicture(p, jokerBox, jokers_[i]);
        const QRectF countBox(cx - width() / 6.0, height() * 0.56, width() / 3.0, height() * 0.32);
        drawCentredText(p, countBox, counts_[i], look_.panelText, height() * 0.24);
    }
}

// Last10Data -----------------------------------------------------------------------------------

Last10Data::Last10Data(const WheelLook &look, QWidget *parent)
    : QWidget(parent), look_(look), base_(loadAssetPixmap(look.asset(QStringLiteral("last10base.png")))),
      arc_(new LoadingArc(look.panelText, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString Last10Data::mark(int xValue)
{
    // Any value below 2, zero and negatives included, gives "N"; 3 gives "3X".
    return xValue < 2 ? QStringLiteral("N") : QString::number(xValue) + QLatin1Char('X');
}

void Last10Data::showLoading()
{
    // The three show methods keep loading and error from both being set; showColumns clears both.
    loading_ = true;
    error_ = false;
    arc_->show();
    update();
}

void Last10Data::showError()
{
    loading_ = false;
    error_ = true;
    arc_->hide();
    update();
}

void Last10Data::showColumns(QList<Column> columns)
{
    loading_ = false;
    error_ = false;
    columns_ = std::move(columns);
    arc_->hide();
    update();
}

void Last10Data::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double side = height() * 0.4;
    arc_->setGeometry(QRectF((width() - side) / 2, (height() - side) / 2, side, side).toRect());
}

void Last10Data::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawPicture(p, rect(), base_);
    // The error state wins over any columns and is drawn in bold over the base picture.
    if (error_) {
        drawCentredText(p, rect(), kError, QColor(0xFF, 0x3B, 0x30), height() * 0.2, true);
        return;
    }
    if (loading_ || columns_.isEmpty())
        return;
    const double inset = width() * 0.05;
    const double column = (width() - 2 * inset) / 10.0;
    // Room for ten; fewer results keep the newest at the right.
    const double start = inset + column * (10 - std::min<qsizetype>(10, columns_.size()));
    for (int i = 0; i < columns_.size() && i < 10; ++i) {
        const double x = start + column * i;
        drawCentredText(p, QRectF(x, height() * 0.16, column, height() * 0.40), columns_[i].winner, look_.panelText,
                        height() * 0.32);
        drawCentredText(p, QRectF(x, height() * 0.58, column, height() * 0.28), columns_[i].mark, look_.panelText,
                        height() * 0.2);
    }
}

// Messagebox -----------------------------------------------------------------------------------

Messagebox::Messagebox(const WheelLook &look, QWidget *parent)
    : QWidget(parent), picture_(loadAssetPixmap(look.asset(QStringLiteral("messagebox.png"))))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Messagebox::setText(const QString &text)
{
    if (text_ == text)
        return;
    text_ = text;
    update();
}

void Messagebox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawPicture(p, rect(), picture_);
    // The text is bold at 72 % of the widget height.
    drawCentredText(p, rect(), text_, QColor(0xE5, 0x1C, 0x23), height() * 0.72, true);
}

// TimerWidget ----------------------------------------------------------------------------------

TimerWidget::TimerWidget(QWidget *parent)
    : QWidget(parent), picture_(loadAssetPixmap(QStringLiteral("assets/timerimg.png"))),
      pulse_(new PingPongDriver(std::chrono::milliseconds(400), this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only a change of the quantized level repaints, so the pulse costs at most kPulseLevels
    // distinct frames per swing.
    connect(pulse_, &PingPongDriver::valueChanged, this, [this] {
        if (pulseLevel() != paintedLevel_)
            update();
    });
}

int TimerWidget::pulseLevel() const
{
    // Cosine easing maps the driver value v to (1 − cos πv) / 2, which is scaled and rounded to a
    // level out of 16. v = 0.5 gives level 8, and v = 0 gives level 0.
    return int(std::lround((0.5 - 0.5 * std::cos(pulse_->value() * 3.14159265358979)) * kPulseLevels));
}

void TimerWidget::setCountdown(std::optional<int> countdown)
{
    countdown_ = countdown;
    // Pulsing covers every countdown at or below 10, zero and negatives included. A running pulse
    // is not restarted, so each second's update keeps its phase.
    const bool pulsing = countdown && *countdown <= kRedFrom;
    if (pulsing && !pulse_->isRunning())
        pulse_->repeat();
    else if (!pulsing && pulse_->isRunning())
        pulse_->setValue(0.0);
    update();
}

QColor TimerWidget::numberColour() const
{
    return countdown_ && *countdown_ <= kRedFrom ? QColor(0xFF, 0x26, 0x1F) : QColor(0x2B, 0xF0, 0xFF);
}

bool TimerWidget::isPulsing() const { return pulse_->isRunning(); }

void TimerWidget::paintEvent(QPaintEvent *)
{
    // With no countdown nothing is drawn, not even the picture.
    if (!countdown_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double dpr = devicePixelRatioF();
    // The picture is rescaled only when the widget size or the device pixel ratio changes. It is
    // scaled in device pixels and then tagged with the ratio, so it draws at logical size without
    // blur, with its aspect ratio ignored.
    if (!picture_.isNull() && (sized_.size() != size() * dpr || sized_.devicePixelRatio() != dpr)) {
        sized_ = picture_.scaled(size() * dpr, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        sized_.setDevicePixelRatio(dpr);
    }
    if (!sized_.isNull())
        p.drawPixmap(0, 0, sized_);
    // The pulse: up to 1.3 times the size at 30 % opacity (eased).
    paintedLevel_ = pulseLevel();
    const double eased = double(paintedLevel_) / kPulseLevels;
    // Moving the origin to the centre makes the scaling grow the number around its middle.
    p.translate(width() / 2.0, height() / 2.0);
    // Level 16 gives scale 1.3 and opacity 0.3; level 8 gives 1.15 and 0.65.
    p.scale(1 + 0.3 * eased, 1 + 0.3 * eased);
    p.setOpacity(1 - 0.7 * eased);
    p.setFont(assetFont(kFontDigital, height() * 0.46));
    p.setPen(numberColour());
    p.drawText(QRectF(-width() / 2.0, -height() / 2.0, width(), height()), Qt::AlignCenter,
               QString::number(*countdown_));
}

} // namespace tarvo
