/*
 * Builds the double-zero roulette screen on top of the shared RouletteScreen base. A header and a
 * footer picture are painted over the base background. layoutElements places every widget in
 * fractions of the screen size and returns the rectangles for the table, wheel and tap area.
 * overlaysChanged slides Bet OK, the chip selector and the overlay switch on or off screen with a
 * fade. The places those three widgets return to are only stored by layoutElements, so a layout
 * must run before overlaysChanged positions them. A flip of the engine's showControls reruns
 * overlaysChanged with animation.
 */
#include "roulette/ui/game4screen.h"

#include "widgets/blinkingimage.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>

namespace tarvo {

game4Screen::game4Screen(game4RoundEngine &engine, RouletteScreenContainers<Game4> shown, QWidget *parent)
    : RouletteScreen<Game4>(engine, std::move(shown), parent)
{
    setObjectName(QStringLiteral("game4Screen"));
    last10_ = new Last10dataWidgetGame4(shown_.results, false, this);
    // The single-zero table receives the message line through setMessageLine. Here it stays a
    // child of the screen and is placed by layoutElements.
    message_->setParent(this);
    message_->show();
    // Raised in list order, so Bet OK ends on top. The base raises this list again whenever the
    // overlays close.
    setRestingTop({tapArea_, chips_, overlaySwitch_, betOk_});
    QObject::connect(&engine, &RouletteEngineSignals::changed, this, [this] {
        // Only a change of showControls does anything here; other engine changes leave
        // controlsMeant_ and the controls as they are.
        if (engine_->round().showControls != controlsMeant_) {
            controlsMeant_ = engine_->round().showControls;
            overlaysChanged(true);
        }
    });
}

void game4Screen::paintBackground(QPainter &p, QSizeF s)
{
    // The base first draws BG.png or its plain fill; the header and footer go over it, and a
    // missing picture is simply skipped.
    RouletteScreen<Game4>::paintBackground(p, s);
    const double W = s.width(), H = s.height();
    const QPixmap header = loadAssetPixmap(QStringLiteral("assets/game4/Header.png"));
    if (!header.isNull())
        p.drawPixmap(QRectF(0, 0, W, 0.14 * H), header, QRectF(header.rect()));
    const QPixmap footer = loadAssetPixmap(QStringLiteral("assets/game4/Footer.png"));
    if (!footer.isNull())
        p.drawPixmap(QRectF(W - 0.91 * W, H - 0.08 * H - 0.22 * H, 0.91 * W, 0.22 * H), footer, QRectF(footer.rect()));
}

RouletteScreen<Game4>::Places game4Screen::layoutElements(QSizeF s)
{
    const double W = s.width(), H = s.height();
    auto place = [](QWidget *w, const QRectF &r) { w->setGeometry(r.toRect()); };
    place(top_, QRectF(0, 0, W, 0.14 * H));
    // The strip under the bar: the timer and the total bet.
    place(timer_, QRectF(0.005 * W, 0.14 * H, 0.18 * W, 0.08 * H));
    place(totalBet_, QRectF(0.28 * W - 0.09 * W, 0.14 * H, 0.09 * W, 0.08 * H));
    const QSizeF cell = last10_->cellSize(s);
    // Ten cells end at the footer's foot (the cells' own fractions would run past it).
    const double columnH = std::min(cell.height() * 10, H - 0.08 * H - 0.15 * H);
    place(last10_, QRectF(W - cell.width() - 0.004 * W, 0.15 * H, cell.width(), columnH));
    // These three places are only stored. slide puts the widgets there, or off screen, when
    // overlaysChanged runs; resizeEvent triggers that through applyOverlays(false).
    betOkPlace_ = QRectF(W - 0.11 * W - 0.12 * W, H - 0.2 * H - 0.08 * H, 0.12 * W, 0.08 * H);
    chips_->setChipSize(QSizeF(0.035 * W, 0.08 * H));
    // The width leaves room for six chips of 0.035 W each, plus 15% spacing.
    chipsPlace_ = QRectF(0.25 * W, H - 0.24 * H - 0.08 * H, 0.035 * W * 6 * 1.15, 0.08 * H);
    switchPlace_ = QRectF(0.21 * W - 0.04 * W, H - 0.25 * H - 0.075 * H, 0.08 * W, 0.075 * H);

    // The footer row: the wheel switch, then Take, Cancel, Previous Cancel and Previous Bet.
    const double rowTop = H - 0.08 * H - 0.22 * H + 0.125 * H, rowH = 0.08 * H;
    place(wheelSwitch_, QRectF(0.2 * W, rowTop + rowH * 0.15, 0.07 * W, rowH * 0.7));
    // The row ends short of the column of last results at the right edge.
    const double start = 0.28 * W, each = (W - cell.width() - 0.015 * W - start) / 4;
    int i = 0;
    for (QWidget *b : {static_cast<QWidget *>(take_), static_cast<QWidget *>(cancel_),
                       static_cast<QWidget *>(previousCancel_), static_cast<QWidget *>(previousBet_)})
        place(b, QRectF(start + each * i++, rowTop, each, rowH));
    place(logo_, QRectF(0, H - 0.2 * H, 0.2 * W, 0.2 * H));
    // The line is at least 18 px tall and inset 50 px on each side.
    const double lineH = std::max(18.0, 0.05 * H);
    place(message_, QRectF(50, H - lineH - 0.01 * H, W - 100, lineH));

    Places places;
    places.table = QRectF(0.22 * W, 0.14 * H, 0.75 * W, 0.6 * H);
    places.wheel = QRectF(0.02 * W, 0.22 * H, 0.23 * W, 0.48 * H);
    // The tap area starts left of the table, at 0.15 W instead of 0.22 W, and reaches the right
    // edge.
    places.tapArea = QRectF(0.15 * W, 0.14 * H, 0.85 * W, 0.6 * H);
    return places;
}

void game4Screen::slide(QWidget *widget, const QRectF &shown, bool show, double offX, int slideMs, int fadeMs,
                        bool animate)
{
    // A negative offX hides the widget to the left of its shown place.
    const QRectF hidden = shown.translated(offX, 0);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!animate) {
        // Without animation, any leftover effect is dropped and the widget jumps straight to its
        // final place and visibility.
        widget->setGraphicsEffect(nullptr);
        widget->setGeometry((show ? shown : hidden).toRect());
        widget->setVisible(show);
        return;
    }
    // A hiding widget stops taking mouse input at once, although it stays visible until the fade
    // ends.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, !show);
    widget->show();
    animateGeometry(widget, show ? shown : hidden, slideMs);
    // The fade runs on an opacity effect that lives only as long as the fade.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(show ? 0.0 : 1.0);
        widget->setGraphicsEffect(effect);
    }
    auto *fade = new QPropertyAnimation(effect, "opacity", widget);
    fade->setDuration(fadeMs);
    fade->setEndValue(show ? 1.0 : 0.0);
    // When the fade ends, the effect is removed and the final visibility is set.
    QObject::connect(fade, &QPropertyAnimation::finished, widget, [widget, show] {
        widget->setGraphicsEffect(nullptr);
        widget->setVisible(show);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void game4Screen::overlaysChanged(bool animate)
{
    const bool anyOverlay = isTableEnlarged() || isWheelEnlarged();
    // An enlarged table covers the column of last results, so the column is hidden. The wheel
    // overlay leaves it alone.
    last10_->setVisible(!isTableEnlarged());
    const bool betOk = !anyOverlay;
    // With animate false, slide runs even when nothing changed, so a resize puts the widget back
    // in its newly laid-out place.
    if (betOk != betOkShown_ || !animate) {
        betOkShown_ = betOk;
        slide(betOk_, betOkPlace_, betOk, width() * 0.3, kBetOkFadeMs, kBetOkFadeMs, animate);
    }
    // The controls need the engine's showControls and no enlarged table; an enlarged wheel alone
    // leaves them on screen.
    const bool controls = engine_->round().showControls && !isTableEnlarged();
    if (controls != controlsShown_ || !animate) {
        controlsShown_ = controls;
        // The chips leave half a screen width to the left, and the switch 30%.
        slide(chips_, chipsPlace_, controls, -width() * 0.5, kChipsSlideMs, kControlsFadeMs, animate);
        slide(overlaySwitch_, switchPlace_, controls, -width() * 0.3, kSwitchSlideMs, kControlsFadeMs, animate);
    }
}

} // namespace tarvo
