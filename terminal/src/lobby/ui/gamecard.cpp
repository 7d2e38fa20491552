/*
 * Paints a game card as a cached look: the cropped picture clipped to a rounded square, a
 * darkening shade, a border that turns gold on hover or press, and a centred label pill;
 * paintEvent keys the cache on what can change that look and draws it at the lobby's content
 * opacity.
 */
#include "lobby/ui/gamecard.h"

#include "widgets/blinkingimage.h"
#include "widgets/fonts.h"
#include "widgets/imagefit.h"
#include "widgets/scale.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace tarvo {

GameCard::GameCard(const GameCardEntry &entry, QWidget *parent, std::function<double()> opacity)
    : QAbstractButton(parent), image_(entry.image), opacity_(std::move(opacity)),
      look_([this](QPainter &p, const QSize &size) { paintLook(p, size); })
{
    setText(entry.screen ? QStringLiteral("Play Now") : QStringLiteral("Coming Soon"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // WA_Hover makes Qt repaint the card when the mouse enters or leaves, which the hover shade
    // and border rely on.
    setAttribute(Qt::WA_Hover);
}

void GameCard::paintEvent(QPaintEvent *event)
{
    // The key covers each input of paintLook that can change: the label, hover, press, and the
    // window height that sizes the label font.
    look_.setKey(qHashMulti(0, text(), underMouse(), isDown(), window()->height()));
    QPainter p(this);
    // Opacity is applied at drawing, not painted into the look, so a fade never changes the key.
    look_.draw(p, this, event->region(), {}, opacity_());
}

void GameCard::paintLook(QPainter &p, const QSize &size)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const Scale s = Scale::of(this);
    const QRectF r = QRectF(QPointF(), size).adjusted(2, 2, -2, -2);
    const double radius = s.h(18);
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    // The scaled picture is built once per size and resizeEvent clears it; Cover fit crops the
    // source to the card's aspect, then scaling fills the rect exactly.
    if (scaled_.isNull()) {
        if (const QPixmap picture = loadAssetPixmap(image_); !picture.isNull()) {
            const FittedRects fit = fitImage(ImageFit::Cover, picture.size(), QRectF(QPointF(), r.size()));
            scaled_ = picture.copy(fit.source.toAlignedRect())
                          .scaled(r.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    p.save();
    p.setClipPath(clip);
    p.fillRect(r, QColor(0x1A, 0x10, 0x36));
    if (!scaled_.isNull())
        p.drawPixmap(r.topLeft(), scaled_);
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0.0, QColor(0, 0, 0, 0));
    // Hover lightens the middle of the shade so more of the picture shows.
    shade.setColorAt(0.55, QColor(0, 0, 0, underMouse() ? 30 : 70));
    shade.setColorAt(1.0, QColor(0, 0, 0, 150));
    p.fillRect(r, shade);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(underMouse() || isDown() ? QColor(0xFF, 0xD9, 0x6A) : QColor(255, 255, 255, 60), s.h(2)));
    p.drawRoundedRect(r, radius, radius);

    // Label: 3 % of the window height, white, on a soft pill so it reads on any picture.
    const QFont font = assetFont(kFontBernard, 0.03 * window()->height(), QFont::Bold);
    const QFontMetricsF fm(font);
    const double pillW = fm.horizontalAdvance(text()) + s.h(36), pillH = fm.height() + s.h(14);
    const QRectF pill(r.center().x() - pillW / 2, r.center().y() - pillH / 2, pillW, pillH);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawRoundedRect(pill, pillH / 2, pillH / 2);
    p.setFont(font);
    p.setPen(QColor(0, 0, 0, 160));
    // A dark copy 1.5 scaled units lower acts as a drop shadow under the white label.
    p.drawText(pill.translated(0, s.h(1.5)), Qt::AlignCenter, text());
    p.setPen(Qt::white);
    p.drawText(pill, Qt::AlignCenter, text());
}

} // namespace tarvo
