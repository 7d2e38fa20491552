/*
 * Shared body of both roulette screens, instantiated for Game3 and Game4 at the end of the file.
 * The constructor attaches to the engine, builds every widget and wires each one to an engine
 * handler. It also subscribes to the engine's containers, so the switches, chips and blinking
 * buttons follow their state. Layout is left to the subclass: resizeEvent takes the table, wheel
 * and tap-area places from layoutElements, then applyOverlays enlarges or restores the table and
 * wheel behind dim and blur veils and finally calls the subclass's overlaysChanged. The background
 * is painted through a LayerCache that calls the virtual paintBackground.
 */
#include "roulette/ui/roulettescreen.h"

#include "widgets/navigator.h"
#include "roulette/ui/roulettetable.h"
#include "services/animation/ui/animationview.h"
#include "widgets/layercache.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVariantAnimation>

#include <type_traits>

namespace tarvo {

namespace {

template <class G>
QString picture(const char *name)
{
    // The asset folder is joined to the name with no separator added.
    return QString(G::assetFolder) + QLatin1String(name);
}

} // namespace

template <class G>
RouletteScreen<G>::RouletteScreen(RouletteRoundEngine<G> &engine, RouletteScreenContainers<G> shown, QWidget *parent)
    : QWidget(parent)
    , engine_(&engine)
    , shown_(std::move(shown))
    , background_([this](QPainter &p, const QSize &size) {
        // Smooth transforms so that scaled background pictures are filtered rather than blocky.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        paintBackground(p, QSizeF(size));
    }, LayerCache::Fill::Opaque)
{
    // The cached background fills the whole widget, so Qt need not clear it before painting.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // Started with zero delay from the first showEvent, so afterFirstFrame runs on a later pass of
    // the event loop.
    firstFrame_ = realTimerSource().createTimer([this] { engine_->afterFirstFrame(); });
    leaving_ = realTimerSource().createTimer([this] {
        // The pop happens only if this screen is still on top, so a late timer never pops another
        // screen.
        if (Navigator *navigator = Navigator::of(this); navigator && navigator->top() == this)
            navigator->pop();
    });
    // Attached before any widget is built, and matched by detach in the destructor.
    engine.attach();
    betOk_ = new RoulettePictureButton(picture<G>("Bet Ok.png"), true, [this] { engine_->betokHandler(); }, this);
    take_ = new RoulettePictureButton(picture<G>("Take.png"), true, [this] {
        // On the double-zero table, Take also stops every blinking spot before the engine handles
        // it.
        if constexpr (std::is_same_v<G, Game4>)
            engine_->bets().stopAllBlink();
        engine_->takeButtonHandler();
    }, this);
    previousBet_ = new RoulettePictureButton(picture<G>("Previous Bet.png"), true, [this] { engine_->onPreviousBet(); }, this);
    cancel_ = new RoulettePictureButton(picture<G>("Cancel.png"), false, [this] { engine_->onCancel(); }, this);
    previousCancel_ = new RoulettePictureButton(picture<G>("Previous Cancel.png"), false, [this] { engine_->onPreviousCancel(); }, this);
    top_ = new TopContents<G>(shown_.session, shown_.balance, shown_.check, shown_.drawTime, shown_.store,
                              [this] { exit(); }, this);
    chips_ = new ChipSelector(rouletteChips<G>(), [this](int i) { engine_->onChip(i); }, this);
    totalBet_ = new TotalBetWidget<G>(shown_.bets, this);
    timer_ = new RouletteTimerWidget<G>(shown_.timer, this);
    wheelSwitch_ = new WheelSwitch([this] { engine_->toggleWheelOption(); }, this);
    overlaySwitch_ = new OverlayModeSwitch([this] { engine_->toggleOverlayOption(); }, this);
    message_ = new RouletteMessageLine<G>(engine, this);
    logo_ = new PictureTile(picture<G>("Logo.png"), this);
    wheel_ = new RouletteWheelWidget<G>(shown_.player, this);
    // makeTable hands message_ to the single-zero table, so the message line must exist before
    // this call.
    table_ = makeTable();
    tableStandIn_ = new TableStandIn(this);
    tapArea_ = new TapArea([this] { engine_->tapTable(); }, this);
    dim_ = new ScreenVeil(this);
    dim_->setDim(kDimOpacity);
    dim_->hide();
    blur_ = new ScreenVeil(this);
    blur_->hide();
    close_ = new OverlayCloseButton([this] { engine_->tableOverlay().hideOverlay(); }, this);
    close_->hide();
    dimFade_ = new QVariantAnimation(this);
    dimFade_->setDuration(kTableOverlayMs);
    QObject::connect(dimFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        dim_->setFade(v.toDouble());
    });
    // Once the dim fade finishes, the screen snapshot is dropped and the veil covers the live
    // screen again.
    QObject::connect(dimFade_, &QVariantAnimation::finished, this, [this] { dim_->setBeneath(QImage()); });
    blurFade_ = new QVariantAnimation(this);
    blurFade_->setDuration(kWheelOverlayMs);
    QObject::connect(blurFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        blur_->setFade(v.toDouble());
    });

    auto &bets = engine.bets();
    bets.listen(this, [this](const RouletteBetState<G> &s) { chips_->setSelected(s.selectedIndex); });
    // Each listener is paired with an immediate call, so the widget shows the current state
    // without waiting for a change.
    chips_->setSelected(bets.state().selectedIndex);
    auto &prevBlink = engine.prevBlink();
    // Captures the engine's container by reference; the engine must outlive the screen anyway,
    // since the destructor uses it.
    auto showPrevBlink = [this, &prevBlink] {
        if (prevBlink.isBlinking())
            previousBet_->handle().startBlinking();
        else
            previousBet_->handle().stopBlinking();
    };
    prevBlink.listen(this, [showPrevBlink](const auto &) { showPrevBlink(); });
    showPrevBlink();
    auto &wheelOption = engine.containers().wheelOption;
    wheelOption.listen(this, [this](bool on) { wheelSwitch_->setOn(on); });
    wheelSwitch_->setOn(wheelOption.state());
    auto &overlayOption = engine.containers().overlayOption;
    overlayOption.listen(this, [this](bool on) {
        overlaySwitch_->setOn(on);
        // Toggling overlay mode reruns applyOverlays, which shows or hides the tap area.
        applyOverlays(true);
    });
    overlaySwitch_->setOn(overlayOption.state());
    engine.tableOverlay().listen(this, [this](bool) { applyOverlays(true); });
    engine.wheelOverlay().listen(this, [this](bool) { applyOverlays(true); });
    QObject::connect(&engine, &RouletteEngineSignals::changed, this, [this] { showRound(); });
    showRound();
}

template <class G>
RouletteScreen<G>::~RouletteScreen()
{
    // detach() announces a change: none of this screen's handlers (a subclass's among them, whose
    // part is gone already) may run for it.
    QObject::disconnect(engine_, nullptr, this, nullptr);
    engine_->detach();
}

template <class G>
void RouletteScreen<G>::showRound()
{
    const RouletteRound<G> &round = engine_->round();
    auto blink = [](RoulettePictureButton *button, bool on) {
        if (on)
            button->handle().startBlinking();
        else
            button->handle().stopBlinking();
    };
    blink(betOk_, round.betOkBlinks);
    blink(take_, round.takeBlinks);
    // The wheel switch is drawn dimmed while bets are locked.
    wheelSwitch_->setDimmed(engine_->flags().betsLocked);
}

template <class G>
QWidget *RouletteScreen<G>::makeTable()
{
    RouletteTableDeps<G> deps{engine_->bets(), engine_->containers().timer, engine_->prevBlink(), engine_->tableOverlay()};
    // Only the single-zero table receives the engine's last results.
    if constexpr (std::is_same_v<G, Game3>)
        deps.last10 = &engine_->containers().last10;
    deps.sounds = shown_.sounds;
    auto *table = new RouletteTable<G>(deps, this);
    if constexpr (std::is_same_v<G, Game3>) {
        table->setLastResultsStrip(new Last10WinnersWidget(shown_.results));
        table->setMessageLine(message_);
    } else {
        table->setLastResultsStrip(new Last10dataWidgetGame4(shown_.results, true));
    }
    return table;
}

template <class G>
void RouletteScreen<G>::exit()
{
    engine_->exitReset();
    // The pop is deferred by a zero-delay timer, so it runs after the current event has finished
    // rather than inside the button's handler.
    if (Navigator::of(this))
        leaving_->start(Millis(0), false);
}

template <class G>
bool RouletteScreen<G>::isAnimating() const
{
    // Also counts any geometry animations started by animateGeometry that are still running.
    return dimFade_->state() == QAbstractAnimation::Running || blurFade_->state() == QAbstractAnimation::Running
        || !findChildren<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
}

template <class G>
QRectF RouletteScreen<G>::enlargedTableRect() const
{
    // Example: at 1920x1080 this gives (96, 162, 1728, 864).
    return QRectF(0.05 * width(), 0.15 * height(), 0.9 * width(), 0.8 * height());
}

template <class G>
void RouletteScreen<G>::setRestingTop(std::initializer_list<QWidget *> widgets)
{
    restingTop_.assign(widgets);
    raiseRestingTop();
}

template <class G>
void RouletteScreen<G>::raiseRestingTop()
{
    // Raised in list order, so the last widget in the list ends on top.
    for (QWidget *w : restingTop_)
        w->raise();
}

template <class G>
QPropertyAnimation *RouletteScreen<G>::animateGeometry(QWidget *widget, const QRectF &to, int ms)
{
    // Only one geometry animation runs per widget: an older one is stopped and deleted so the two
    // do not pull against each other.
    for (auto *old : findChildren<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (old->targetObject() == widget && old->propertyName() == "geometry") {
            old->stop();
            delete old;
        }
    }
    // With zero time or a hidden screen the widget jumps straight to its place. The null return
    // tells callers that nothing is animating.
    if (ms <= 0 || !isVisible()) {
        widget->setGeometry(to.toRect());
        return nullptr;
    }
    auto *a = new QPropertyAnimation(widget, "geometry", this);
    a->setDuration(ms);
    a->setEasingCurve(QEasingCurve::OutCubic);
    a->setEndValue(to.toRect());
    a->start(QAbstractAnimation::DeleteWhenStopped);
    return a;
}

template <class G>
QPropertyAnimation *RouletteScreen<G>::moveTable(const QRectF &to, int ms)
{
    const QRect from = tableStandIn_->isCovering() ? tableStandIn_->geometry() : table_->geometry();
    tableStandIn_->uncover();
    // When nothing is to be animated, the table itself is placed directly.
    if (ms <= 0 || !isVisible() || from == to.toRect())
        return animateGeometry(table_, to, 0);
    tableStandIn_->cover(table_, from, to.toRect());
    QPropertyAnimation *move = animateGeometry(tableStandIn_, to, ms);
    QObject::connect(move, &QAbstractAnimation::finished, tableStandIn_, &TableStandIn::uncover);
    return move;
}

template <class G>
void RouletteScreen<G>::applyOverlays(bool animate)
{
    const bool table = engine_->tableOverlay().state();
    // The table overlay wins: the wheel cannot be enlarged while the table is.
    const bool wheel = engine_->wheelOverlay().state() && !table;
    const bool tableChanged = table != tableEnlarged_;
    const bool wheelChanged = wheel != wheelEnlarged_;
    tableEnlarged_ = table;
    wheelEnlarged_ = wheel;
    // A duration is used only for an actual change; an unchanged part gets 0 ms and is placed
    // directly.
    const int tableMs = animate && tableChanged ? kTableOverlayMs : 0;
    const int wheelMs = animate && wheelChanged ? kWheelOverlayMs : 0;

    // Table overlay: a dim layer under the grown table, the close button sliding in.
    dim_->setGeometry(rect());
    // With animate false, the veils are reapplied even when nothing changed, which keeps them
    // correct after a resize.
    if (tableChanged || !animate) {
        dimFade_->stop();
        if (table) {
            if (tableMs) {
                // The fade blends over a picture of the screen; the live screen shows again after it.
                table_->hide();
                dim_->setBeneath(grab().toImage());
                table_->show();
            }
            dim_->show();
            dim_->raise();
            table_->raise();
            close_->show();
            close_->raise();
            if (tableMs) {
                // The fade continues from the veil's current value instead of restarting from
                // zero.
                dimFade_->setStartValue(dim_->fade());
                dimFade_->setEndValue(1.0);
                dimFade_->start();
            } else {
                dim_->setFade(1.0);
            }
        } else {
            dim_->hide();
            dim_->setBeneath(QImage());
            dim_->setFade(0.0);
            close_->hide();
        }
    }
    // Runs in every case. With 0 ms the table is simply placed in its enlarged or resting
    // rectangle.
    QPropertyAnimation *tableMove = moveTable(table ? enlargedTableRect() : places_.table, tableMs);
    const double closeSide = std::max(36.0, 0.05 * height());
    // Example: at 1920x1080 the side is max(36, 54) = 54, so the button sits at x = 1851, y = 10.
    const QRectF closeIn(width() - 15 - closeSide, 10, closeSide, closeSide);
    if (table) {
        if (tableChanged && tableMs)
            close_->setGeometry(closeIn.translated(closeSide + 30, 0).toRect());
        animateGeometry(close_, closeIn, tableMs);
    }
    // The wheel is not drawn while the table is enlarged.
    wheel_->setVisible(!table);

    // Wheel overlay: a blurred picture of the screen fades in as the wheel grows to fill it.
    blur_->setGeometry(rect());
    if (wheelChanged || !animate) {
        blurFade_->stop();
        if (wheel) {
            if (wheelMs) {
                // The wheel is hidden for the grab, so the blurred picture shows the screen
                // without it.
                wheel_->hide();
                const QImage beneath = grab().toImage();
                wheel_->show();
                blur_->setBeneath(beneath, kBlurRadius, kBlurDarken);
            }
            blur_->show();
            blur_->raise();
            wheel_->raise();
            if (wheelMs) {
                // Unlike the dim fade, the blur fade always starts from zero.
                blurFade_->setStartValue(0.0);
                blurFade_->setEndValue(1.0);
                blurFade_->start();
            } else {
                blur_->setFade(1.0);
            }
        } else {
            blur_->hide();
            blur_->setBeneath(QImage());
            blur_->setFade(0.0);
        }
    }
    // An enlarged wheel fills the whole screen.
    QPropertyAnimation *wheelMove = animateGeometry(wheel_, wheel ? QRectF(rect()) : places_.wheel, wheelMs);
    if (!table && !wheel) {
        bool moving = false;
        for (QPropertyAnimation *move : {tableMove, wheelMove}) {
            if (!move)
                continue;
            moving = true;
            // The resting-top widgets are raised after a move ends, and only if no overlay has
            // opened in the meantime.
            QObject::connect(move, &QAbstractAnimation::finished, this, [this] {
                if (!tableEnlarged_ && !wheelEnlarged_)
                    raiseRestingTop();
            });
        }
        // With no move running, they are raised at once.
        if (!moving)
            raiseRestingTop();
    }
    // The tap area lies over the table only while overlay mode is on and no overlay is shown.
    tapArea_->setVisible(engine_->containers().overlayOption.state() && !table && !wheel);
    // The subclass hook runs last, after the base state and both flags are settled.
    overlaysChanged(animate);
}

template <class G>
void RouletteScreen<G>::resizeEvent(QResizeEvent *)
{
    // Layout comes first, so applyOverlays and the lines below use the new places.
    places_ = layoutElements(size());
    tapArea_->setGeometry(places_.tapArea.toRect());
    applyOverlays(false);
    // An enlarged table or wheel keeps the rectangle applyOverlays gave it; only resting ones
    // return to their laid-out places.
    if (!tableEnlarged_)
        table_->setGeometry(places_.table.toRect());
    if (!wheelEnlarged_)
        wheel_->setGeometry(places_.wheel.toRect());
}

template <class G>
void RouletteScreen<G>::showEvent(QShowEvent *)
{
    // Only the first show starts the first-frame timer.
    if (firstFrameDone_)
        return;
    firstFrameDone_ = true;
    // After the first frame: the results, the draw time and the last ticket.
    firstFrame_->start(Millis(0), false);
}

template <class G>
void RouletteScreen<G>::paintBackground(QPainter &painter, QSizeF screen)
{
    const QPixmap bg = loadAssetPixmap(picture<G>("BG.png"));
    // If BG.png is missing, a plain dark fill is used instead.
    if (bg.isNull())
        painter.fillRect(QRectF(QPointF(), screen), QColor(0x14, 0x08, 0x2E));
    else
        painter.drawPixmap(QRectF(QPointF(), screen), bg, QRectF(bg.rect()));
}

template <class G>
void RouletteScreen<G>::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // The layer cache repaints only the region that needs it.
    background_.draw(p, this, event->region());
}

// The members are defined in this file, so both games' versions are compiled here.
template class RouletteScreen<Game3>;
template class RouletteScreen<Game4>;

} // namespace tarvo
