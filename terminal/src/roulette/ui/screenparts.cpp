/*
 * Provides the small painted widgets of the roulette screens and two free helpers: picture tiles
 * with text that shrinks to fit, picture buttons, a chip row, two animated switches, a message
 * strip, a close button, a veil that swallows touches, and a bare tap area. Most widgets that take
 * taps follow one pattern: mousePressEvent accepts only the left button so the release comes back
 * to the same widget, and mouseReleaseEvent calls the stored callback when releasedInside confirms
 * the point is still within the widget. Animated widgets own a QVariantAnimation from
 * makeAnimation; each value it emits is written into a progress or knob field and triggers a
 * repaint. Pictures are rescaled in resizeEvent at the device pixel ratio and cached, so
 * paintEvent only draws them.
 */
#include "roulette/ui/screenparts.h"

#include "widgets/fonts.h"
#include "widgets/imagefit.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <set>

namespace tarvo {

namespace {

// A tap counts only for the left button released within the widget's own rect, so sliding off a
// widget before lifting cancels it.
bool releasedInside(QWidget *w, QMouseEvent *e)
{
    return e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
}

// The animation is a child of parent and is deleted with it; the connection uses parent as its
// context, so step is never called after parent is gone. Each emitted value is handed to step as a
// double.
QVariantAnimation *makeAnimation(QObject *parent, int ms, std::function<void(double)> step)
{
    auto *a = new QVariantAnimation(parent);
    a->setDuration(ms);
    a->setEasingCurve(QEasingCurve::InOutCubic);
    QObject::connect(a, &QVariantAnimation::valueChanged, parent,
                     [step = std::move(step)](const QVariant &v) { step(v.toDouble()); });
    return a;
}

// Stopping first lets a change during a running animation restart cleanly from `from`; the
// switches pass their current knob value, so a reversed switch slides back from where it is
// instead of jumping.
void animateTo(QVariantAnimation *a, double from, double to)
{
    a->stop();
    a->setStartValue(from);
    a->setEndValue(to);
    a->start();
}

// An empty family gives DejaVu Sans; otherwise assetFont loads the family by its Latin-1 name.
// Either way the pixel size is set here and clamped to at least 1, so a tiny box still yields a
// usable font.
QFont boldFont(const QString &family, double pixelSize)
{
    QFont f = family.isEmpty() ? QFont(QStringLiteral("DejaVu Sans")) : assetFont(family.toLatin1().constData(), pixelSize);
    f.setPixelSize(std::max(1, int(pixelSize)));
    f.setBold(true);
    return f;
}

} // namespace

// Returns a null pixmap when the asset fails to load or the size has no area. Aspect ratio is
// kept, so a 200×100 source asked for 100×100 comes back 100×50.
QPixmap scaledPicture(const QString &picture, QSize size)
{
    const QPixmap source = loadAssetPixmap(picture);
    if (source.isNull() || size.isEmpty())
        return {};
    return source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Whitespace is trimmed first. "0" and "00" get the fixed green; any other text that parses as an
// integer in the reds set gets red. Everything else, including text that is not a number, gets
// black. For example, " 19 " gives 19 and red, while "20" gives black.
QColor resultCellColour(const QString &result, const QColor &red, const QColor &black)
{
    static const std::set<int> reds{1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
    const QString t = result.trimmed();
    if (t == QLatin1String("0") || t == QLatin1String("00"))
        return QColor(0x1B, 0x8A, 0x3C);
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && reds.count(n) ? red : black;
}

// --- PictureTile

PictureTile::PictureTile(const QString &picture, QWidget *parent) : QWidget(parent), picture_(picture)
{
    // The tile ignores the mouse until setOnTap gives it a callback, so by default taps fall
    // through to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void PictureTile::setText(const QString &text)
{
    // Skipping unchanged text avoids a repaint when the screen sets the same value again on each
    // state update.
    if (text == text_)
        return;
    text_ = text;
    update();
}

void PictureTile::setTextStyle(const QColor &colour, const QString &family, double heightShare, bool bold)
{
    colour_ = colour;
    family_ = family;
    heightShare_ = heightShare;
    bold_ = bold;
    update();
}

void PictureTile::setTextBox(double left, double right)
{
    textLeft_ = left;
    textRight_ = right;
    update();
}

void PictureTile::setOnTap(std::function<void()> onTap)
{
    onTap_ = std::move(onTap);
    // An empty callback makes the tile see-through to touches again; a non-empty one makes it
    // receive presses.
    setAttribute(Qt::WA_TransparentForMouseEvents, !onTap_);
}

// Centres the cached pixmap's device-independent size in the widget. Before the first resize, or
// when the picture failed to load, the whole widget rect is used so the text still has a box.
QRectF PictureTile::pictureRect() const
{
    if (scaled_.isNull())
        return rect();
    const QSizeF s = scaled_.deviceIndependentSize();
    return QRectF((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

void PictureTile::resizeEvent(QResizeEvent *)
{
    // Scaling happens in device pixels and the pixmap is tagged with the ratio so it stays sharp.
    // A 100×40 tile at ratio 2 is fitted into 200×80 pixels and paints back at 100×40.
    QPixmap p = scaledPicture(picture_, size() * devicePixelRatioF());
    p.setDevicePixelRatio(devicePixelRatioF());
    scaled_ = p;
}

void PictureTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF box = pictureRect();
    if (!scaled_.isNull())
        p.drawPixmap(box.topLeft(), scaled_);
    if (text_.isEmpty())
        return;
    // The text box spans the picture's full height and the share of its width between textLeft_
    // and textRight_. With 0.3 and 1.0 on a 200-wide picture, the box starts 60 px in and is 140
    // px wide.
    QRectF textBox(box.left() + box.width() * textLeft_, box.top(), box.width() * (textRight_ - textLeft_),
                   box.height());
    // The font height is heightShare_ of the picture height, e.g. 0.42 × 50 = 21 px; bold_ then
    // overrides the bold that boldFont always sets.
    QFont f = boldFont(family_, box.height() * heightShare_);
    f.setBold(bold_);
    // Long texts shrink to fit their box.
    QFontMetricsF fm(f);
    // Text may use 92% of the box width. If it is wider, the pixel size is scaled by room over
    // advance: 21 px text that is 150 px wide in a 92 px room becomes 12 px.
    const double room = textBox.width() * 0.92;
    if (fm.horizontalAdvance(text_) > room && room > 0)
        f.setPixelSize(std::max(1, int(f.pixelSize() * room / fm.horizontalAdvance(text_))));
    p.setFont(f);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A translucent black copy offset by 1.2 px is drawn first as a drop shadow, then the coloured
    // text goes on top of it.
    p.setPen(QColor(0, 0, 0, 150));
    p.drawText(textBox.translated(1.2, 1.2), Qt::AlignCenter, text_);
    p.setPen(colour_);
    p.drawText(textBox, Qt::AlignCenter, text_);
}

void PictureTile::mousePressEvent(QMouseEvent *e)
{
    // Accepting only left presses makes this widget the target of that press, so the release
    // arrives here; presses of other buttons propagate to the parent.
    e->setAccepted(e->button() == Qt::LeftButton);
}

void PictureTile::mouseReleaseEvent(QMouseEvent *e)
{
    if (onTap_ && releasedInside(this, e))
        onTap_();
}

// --- RoulettePictureButton

RoulettePictureButton::RoulettePictureButton(const QString &picture, bool blinking, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), onTap_(std::move(onTap))
{
    // Both kinds share handle_, which handle() exposes. The blinking kind is given the same
    // picture for both of its picture arguments.
    image_ = blinking ? new BlinkingImage(picture, picture, std::nullopt, std::nullopt, ImageFit::Contain, handle_, this)
                      : new CustomImageWidget(picture, std::nullopt, std::nullopt, ImageFit::Contain, handle_, this);
    setCursor(Qt::PointingHandCursor);
}

void RoulettePictureButton::click()
{
    if (onTap_)
        onTap_();
}

void RoulettePictureButton::resizeEvent(QResizeEvent *)
{
    // The image fills the button and is told its new size, so its Contain fit is recomputed on
    // every resize.
    image_->setGeometry(rect());
    image_->setPictureSize(width(), height());
}

void RoulettePictureButton::mousePressEvent(QMouseEvent *e)
{
    e->setAccepted(e->button() == Qt::LeftButton);
}

void RoulettePictureButton::mouseReleaseEvent(QMouseEvent *e)
{
    // There is no onTap_ check here because click() makes it.
    if (releasedInside(this, e))
        click();
}

// --- ChipSelector

ChipSelector::ChipSelector(QList<ChipItem> chips, std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent), chips_(std::move(chips)), onTap_(std::move(onTap))
{
    // Pictures are loaded once and kept at the same indices as chips_. A failed load leaves a null
    // pixmap at that index, which paintEvent skips.
    for (const ChipItem &chip : chips_)
        pictures_ << loadAssetPixmap(chip.imagePath);
    animation_ = makeAnimation(this, kSelectMs, [this](double v) {
        progress_ = v;
        update();
    });
}

void ChipSelector::setSelected(int index)
{
    if (index == selected_)
        return;
    // Remembering the old index lets paintEvent fade its highlight out while the new one fades in;
    // both are driven by progress_ going from 0 to 1 over kSelectMs.
    previous_ = selected_;
    selected_ = index;
    animateTo(animation_, 0.0, 1.0);
}

void ChipSelector::setChipSize(QSizeF size)
{
    chipSize_ = size;
    updateGeometry();
    update();
}

QSize ChipSelector::sizeHint() const
{
    // The width allows 12% extra per chip for gaps: six 40-wide chips hint about 6 × 40 × 1.12 ≈
    // 268 px.
    return QSizeF(chipSize_.width() * chips_.size() * 1.12, chipSize_.height()).toSize();
}

QRectF ChipSelector::chipRect(int index) const
{
    // Each chip gets an equal slot of the width and is centred in it, shrunk to fit both the slot
    // and the height. A width of 300 with six chips gives 50 px slots, so a 40 px chip sits 5 px
    // into its slot. With no chips the slot is 0, so nothing divides by zero.
    const double step = chips_.isEmpty() ? 0 : double(width()) / chips_.size();
    const double w = std::min(chipSize_.width(), step);
    const double h = std::min(chipSize_.height(), double(height()));
    return QRectF(index * step + (step - w) / 2, (height() - h) / 2, w, h);
}

void ChipSelector::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (int i = 0; i < chips_.size(); ++i) {
        const QRectF box = chipRect(i);
        // Emphasis scales every alpha of the highlight. At progress_ 0.5 the new and old chips
        // both draw at half strength; while previous_ is -1, only the selected chip can be
        // highlighted.
        double emphasis = 0.0;
        if (i == selected_)
            emphasis = progress_;
        else if (i == previous_)
            emphasis = 1.0 - progress_;
        if (emphasis > 0) {
            // Draws a shadow 3 px lower first, then a faint white fill with a 2 px yellow border.
            // The corner radius is a fifth of the shorter side.
            const QRectF frame = box.adjusted(1, 1, -1, -1);
            const double r = std::min(frame.width(), frame.height()) * 0.2;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, int(90 * emphasis)));
            p.drawRoundedRect(frame.translated(0, 3), r, r);
            p.setBrush(QColor(255, 255, 255, int(38 * emphasis)));
            p.setPen(QPen(QColor(255, 214, 0, int(255 * emphasis)), 2));
            p.drawRoundedRect(frame, r, r);
        }
        if (!pictures_.value(i).isNull()) {
            // The picture is inset by 8% on every side and fitted with Contain; fitImage supplies
            // the source and target rects.
            const QRectF inner = box.adjusted(box.width() * 0.08, box.height() * 0.08, -box.width() * 0.08,
                                              -box.height() * 0.08);
            const FittedRects fit = fitImage(ImageFit::Contain, pictures_[i].size(), inner);
            p.drawPixmap(fit.target, pictures_[i], fit.source);
        }
    }
}

void ChipSelector::mousePressEvent(QMouseEvent *e)
{
    e->setAccepted(e->button() == Qt::LeftButton);
}

void ChipSelector::mouseReleaseEvent(QMouseEvent *e)
{
    if (!releasedInside(this, e))
        return;
    // The first chip whose rect holds the release point gets the tap; a release in the gaps
    // between chips does nothing.
    for (int i = 0; i < chips_.size(); ++i) {
        if (chipRect(i).contains(e->position()) && onTap_) {
            onTap_(i);
            return;
        }
    }
}

// --- WheelSwitch

WheelSwitch::WheelSwitch(std::function<void()> onTap, QWidget *parent) : QWidget(parent), onTap_(std::move(onTap))
{
    animation_ = makeAnimation(this, kSlideMs, [this](double v) {
        knob_ = v;
        update();
    });
}

void WheelSwitch::setOn(bool on)
{
    // on_ changes at once while knob_ animates from wherever it is, so the label flips immediately
    // and the knob slides after it.
    if (on == on_)
        return;
    on_ = on;
    animateTo(animation_, knob_, on ? 1.0 : 0.0);
}

void WheelSwitch::setDimmed(bool dimmed)
{
    if (dimmed == dimmed_)
        return;
    dimmed_ = dimmed;
    update();
}

void WheelSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(dimmed_ ? 0.5 : 1.0);
    // The pill is twice as wide as it is high, its height limited by both the widget height and
    // half the width, and it is centred.
    const double h = std::min(double(height()), width() * 0.5);
    const QRectF pill((width() - h * 2) / 2, (height() - h) / 2, h * 2, h);
    const QColor green(0x2E, 0xB8, 0x5C), grey(0x4A, 0x4A, 0x52);
    // The fill blends linearly from grey to green by knob_, so a knob halfway across shows an even
    // mix of the two.
    const QColor fill = QColor::fromRgbF(grey.redF() + (green.redF() - grey.redF()) * knob_,
                                         grey.greenF() + (green.greenF() - grey.greenF()) * knob_,
                                         grey.blueF() + (green.blueF() - grey.blueF()) * knob_);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(pill, h / 2, h / 2);
    const double d = h * 0.78;
    // The knob is 78% of the pill height. It moves from 0.11·h off the left edge at knob_ 0 to
    // 0.11·h off the right edge at knob_ 1.
    const double x = pill.left() + h * 0.11 + (pill.width() - d - h * 0.22) * knob_;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(QRectF(x, pill.top() + (h - d) / 2 + 1.5, d, d));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, pill.top() + (h - d) / 2, d, d));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(std::max(1, int(h * 0.38)));
    p.setFont(f);
    p.setPen(Qt::white);
    // The label sits on the side away from the knob: left of it when on, right of it when off.
    const QRectF label = on_ ? QRectF(pill.left() + h * 0.2, pill.top(), pill.width() - d - h * 0.3, h)
                             : QRectF(pill.left() + d + h * 0.1, pill.top(), pill.width() - d - h * 0.3, h);
    p.drawText(label, Qt::AlignCenter, on_ ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

void WheelSwitch::mousePressEvent(QMouseEvent *e)
{
    e->setAccepted(e->button() == Qt::LeftButton);
}

void WheelSwitch::mouseReleaseEvent(QMouseEvent *e)
{
    // Dimming only lowers the opacity; taps still reach onTap_, which decides whether to act.
    if (onTap_ && releasedInside(this, e))
        onTap_();
}

// --- OverlayModeSwitch

OverlayModeSwitch::OverlayModeSwitch(std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), onTap_(std::move(onTap))
{
    animation_ = makeAnimation(this, kSlideMs, [this](double v) {
        knob_ = v;
        update();
    });
}

void OverlayModeSwitch::setOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    animateTo(animation_, knob_, on ? 1.0 : 0.0);
}

void OverlayModeSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The top 40% holds the label. Its text shrinks proportionally when "OVERLAY MODE" is wider
    // than the widget.
    const double labelH = height() * 0.4;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(std::max(1, int(labelH * 0.62)));
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    QFontMetricsF fm(f);
    if (fm.horizontalAdvance(QStringLiteral("OVERLAY MODE")) > width()) {
        f.setPixelSize(std::max(1, int(f.pixelSize() * width() / fm.horizontalAdvance(QStringLiteral("OVERLAY MODE")))));
    }
    p.setFont(f);
    p.setPen(QColor(0xFF, 0xE0, 0x8A));
    p.drawText(QRectF(0, 0, width(), labelH), Qt::AlignCenter, QStringLiteral("OVERLAY MODE"));
    // The track sits 4 px below the label. Its height is limited by the remaining height and by
    // 28% of the width, and its width is twice its height.
    const double h = std::min(height() - labelH - 4, width() * 0.28);
    const QRectF track((width() - h * 2) / 2, labelH + 4 + (height() - labelH - 4 - h) / 2, h * 2, h);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1.2));
    p.setBrush(QColor(20, 12, 40, 220));
    p.drawRoundedRect(track, h / 2, h / 2);
    const double d = h * 0.8;
    const double x = track.left() + h * 0.1 + (track.width() - d - h * 0.2) * knob_;
    const QRectF knob(x, track.top() + (h - d) / 2, d, d);
    // The gradient centre is shifted up and left of the knob centre for a lit look. Colours follow
    // on_, not knob_, so the knob turns gold or grey at once and then slides.
    QRadialGradient g(knob.center() - QPointF(d * 0.15, d * 0.15), d * 0.7);
    if (on_) {
        g.setColorAt(0, QColor(0xFF, 0xF1, 0xB0));
        g.setColorAt(1, QColor(0xE0, 0x9A, 0x10));
    } else {
        g.setColorAt(0, QColor(0xF0, 0xF0, 0xF0));
        g.setColorAt(1, QColor(0x9A, 0x9A, 0xA2));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(knob);
}

void OverlayModeSwitch::mousePressEvent(QMouseEvent *e)
{
    e->setAccepted(e->button() == Qt::LeftButton);
}

void OverlayModeSwitch::mouseReleaseEvent(QMouseEvent *e)
{
    if (onTap_ && releasedInside(this, e))
        onTap_();
}

// --- MessageStrip

MessageStrip::MessageStrip(const QString &picture, QWidget *parent) : QWidget(parent), picture_(picture)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void MessageStrip::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
}

QSize MessageStrip::sizeHint() const
{
    // The size follows the top-level window, not the parent: a 1920×1080 window gives 1536×54. The
    // height never drops below 18.
    const QWidget *w = window();
    return QSizeF(0.8 * w->width(), std::max(18.0, 0.05 * w->height())).toSize();
}

void MessageStrip::resizeEvent(QResizeEvent *)
{
    const QPixmap source = loadAssetPixmap(picture_);
    // The strip picture is stretched to the widget's full size, ignoring its aspect ratio. If
    // loading fails, scaled_ stays null and only the text is drawn.
    scaled_ = source.isNull() ? QPixmap()
                              : source.scaled(size() * devicePixelRatioF(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled_.setDevicePixelRatio(devicePixelRatioF());
}

void MessageStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!scaled_.isNull())
        p.drawPixmap(0, 0, scaled_);
    if (text_.isEmpty())
        return;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // Text starts at half the height and shrinks proportionally when it is wider than 94% of the
    // width.
    f.setPixelSize(std::max(1, int(height() * 0.5)));
    QFontMetricsF fm(f);
    if (fm.horizontalAdvance(text_) > width() * 0.94)
        f.setPixelSize(std::max(1, int(f.pixelSize() * width() * 0.94 / fm.horizontalAdvance(text_))));
    p.setFont(f);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(rect().translated(1, 1), Qt::AlignCenter, text_);
    p.setPen(QColor(0xFF, 0x2A, 0x2A));
    p.drawText(rect(), Qt::AlignCenter, text_);
}

// --- OverlayCloseButton

OverlayCloseButton::OverlayCloseButton(std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), onTap_(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
}

void OverlayCloseButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The diameter is the shorter side less 4 px, leaving room for the 2 px shadow offset and the
    // border.
    const double d = std::min(width(), height()) - 4;
    const QRectF c((width() - d) / 2, (height() - d) / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(c.translated(0, 2));
    QRadialGradient g(c.center() - QPointF(d * 0.15, d * 0.2), d * 0.7);
    g.setColorAt(0, QColor(0xFF, 0x5A, 0x5A));
    g.setColorAt(1, QColor(0xB0, 0x10, 0x10));
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.drawEllipse(c);
    p.setPen(QPen(Qt::white, d * 0.1, Qt::SolidLine, Qt::RoundCap));
    // Each arm of the cross reaches 0.22·d from the centre along a diagonal.
    const double k = d * 0.22;
    p.drawLine(c.center() + QPointF(-k, -k), c.center() + QPointF(k, k));
    p.drawLine(c.center() + QPointF(k, -k), c.center() + QPointF(-k, k));
}

void OverlayCloseButton::mousePressEvent(QMouseEvent *e)
{
    e->setAccepted(e->button() == Qt::LeftButton);
}

void OverlayCloseButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (onTap_ && releasedInside(this, e))
        onTap_();
}

// --- ScreenVeil

ScreenVeil::ScreenVeil(QWidget *parent) : QWidget(parent) {}

void ScreenVeil::setDim(double opacity)
{
    dim_ = opacity;
    update();
}

void ScreenVeil::setBeneath(const QImage &beneath, double blurRadius, double darken)
{
    darken_ = darken;
    // Clearing blurred_ first means a call without a radius drops any earlier blur. Opaque
    // painting is set only while a picture is present, so nothing beneath the veil repaints.
    blurred_ = QPixmap();
    sharp_ = beneath.isNull() ? QPixmap() : QPixmap::fromImage(beneath);
    setAttribute(Qt::WA_OpaquePaintEvent, !sharp_.isNull());
    if (!beneath.isNull() && blurRadius > 0) {
        // Shrinking and growing again with smooth filtering spreads each pixel over about the radius.
        const double factor = std::max(2.0, blurRadius * 1.2);
        const QSize small((beneath.size() / factor).expandedTo(QSize(1, 1)));
        blurred_ = QPixmap::fromImage(beneath.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                          .scaled(beneath.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        blurred_.setDevicePixelRatio(beneath.devicePixelRatio());
    }
    update();
}

void ScreenVeil::setFade(double fade)
{
    fade_ = fade;
    update();
}

void ScreenVeil::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect r = event->rect();
    auto blit = [&](const QPixmap &pixmap) {
        const double dpr = pixmap.devicePixelRatio();
        // Copies only the exposed rect, converted into the pixmap's own device pixels by its
        // ratio.
        p.drawPixmap(r, pixmap, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    };
    if (!sharp_.isNull()) {
        // Faded in fully, the blurred copy hides the sharp one.
        if (blurred_.isNull() || fade_ < 1.0)
            blit(sharp_);
        if (!blurred_.isNull()) {
            p.setOpacity(fade_);
            blit(blurred_);
            p.setOpacity(1.0);
        }
    }
    // The black layer is dim_ × fade_ when there is no picture or only a sharp one, and darken_ ×
    // fade_ when there is a blurred copy. A darken of 0.4 at fade 0.5 paints black at 0.2.
    const double black = sharp_.isNull() ? dim_ * fade_ : (blurred_.isNull() ? dim_ : darken_) * fade_;
    if (black > 0)
        p.fillRect(r, QColor::fromRgbF(0, 0, 0, black));
}

void ScreenVeil::mousePressEvent(QMouseEvent *e)
{
    // Every press and release is accepted, so no touch reaches the widgets below while the veil is
    // shown.
    e->accept();
}

void ScreenVeil::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
}

// --- TapArea

TapArea::TapArea(std::function<void()> onTap, QWidget *parent) : QWidget(parent), onTap_(std::move(onTap)) {}

void TapArea::mousePressEvent(QMouseEvent *e)
{
    e->setAccepted(e->button() == Qt::LeftButton);
}

void TapArea::mouseReleaseEvent(QMouseEvent *e)
{
    // TapArea paints nothing, so it stays invisible while still turning left-button taps into
    // onTap_.
    if (onTap_ && releasedInside(this, e))
        onTap_();
}

} // namespace tarvo
