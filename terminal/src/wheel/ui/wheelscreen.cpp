/*
 * Builds, wires and lays out the game screen of a wheel game from its round engine and the
 * containers it reads. The constructor creates each child view in a fixed stacking order and
 * routes its taps to engine methods. It gives each view its container's current state, then
 * updates the view on every later state. The engine's changed signal drives showRound, which
 * refreshes the message and the blink handles; relayout places every view as fractions of the
 * screen size on each resize, and paintEvent copies the cached scaled background. The destructor
 * detaches the engine before it deletes the views.
 */
#include "wheel/ui/wheelscreen.h"

#include "widgets/navigator.h"
#include "core/detached.h"
#include "core/timersource.h"
#include "account/balancecubit.h"
#include "reports/ui/reportbygameid.h"
#include "widgets/scale.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPointer>

namespace tarvo {

namespace {

// Merges several lambdas into one callable for std::visit, one per variant alternative; C++20
// aggregate deduction lets it be built without a deduction guide.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

// Empty until the balance is loaded; then two decimals, e.g. 12.5 is shown as "12.50".
QString balanceText(const BalanceState &state)
{
    const auto *loaded = std::get_if<BalanceLoaded>(&state);
    return loaded ? QString::number(loaded->balance, 'f', 2) : QString();
}

QString ticketText(const StoreTicketState &state)
{
    const auto *loaded = std::get_if<StoreTicketLoaded>(&state);
    return loaded ? loaded->ticketId : QString();
}

// Date and time joined by one space; empty until loaded.
template <class G>
QString drawText(const DrawtimeDateState<G> &state)
{
    const auto *loaded = std::get_if<DrawtimeDateStateLoaded<G>>(&state);
    return loaded ? loaded->drawDate + QLatin1Char(' ') + loaded->drawTime : QString();
}

// The amount is shown as received, but only when its trimmed text parses as a number above zero;
// "0", "0.00", non-numeric text or a state not loaded give an empty field.
template <class G>
QString winText(const ChecklastbetState<G> &state)
{
    const auto *loaded = std::get_if<ChecklastbetStateLoaded<G>>(&state);
    if (!loaded)
        return {};
    bool ok = false;
    const double amount = loaded->winAmount.trimmed().toDouble(&ok);
    return ok && amount > 0 ? loaded->winAmount : QString();
}

// nullopt until loaded, so the timer view can tell "no countdown" apart from a countdown of zero.
template <class G>
std::optional<int> countdownOf(const TimerState<G> &state)
{
    const auto *loaded = std::get_if<TimerStateLoaded<G>>(&state);
    return loaded ? std::optional<int>(loaded->countdown) : std::nullopt;
}

// Copies the entries into a map ordered by number; if a number came twice, its last amount would
// win.
std::map<QString, int> stakesOf(const WheelBets &bets)
{
    std::map<QString, int> out;
    for (const auto &[number, amount] : bets.entries())
        out[number] = amount;
    return out;
}

} // namespace

template <WheelGame G>
WheelScreen<G>::WheelScreen(WheelRoundEngine<G> &engine, WheelScreenContainers<G> shown, QWidget *parent)
    : QWidget(parent), look_(wheelLook<G>()), engine_(engine), shown_(shown),
      background_(loadAssetPixmap(look_.asset(look_.background)))
{
    setObjectName(QString(G::name) + QStringLiteral("Screen"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Created here but started only by the first showEvent; its callback tells the engine that the
    // first frame is out.
    firstFrame_ = realTimerSource().createTimer([this] { engine_.afterFirstFrame(); });

    engine_.attach();
    // Connected before the views exist, so showRound must cope with a partly built screen (see its
    // pad_ check and showMessage's null check).
    QObject::connect(&engine_, &RoundEngineSignals::changed, this, [this] { showRound(); });
    shown_.spin.initController(this);
    // Built bottom to top. The round's steps do not depend on this order: the engine runs them.
    if constexpr (WheelTraits<G>::wheelStepsFirst) {
        buildTopPanel();
        buildJokers();
        buildLastResults();
        buildMessagebox();
        buildWheel();
    } else {
        buildWheel();
        buildTopPanel();
        buildJokers();
        buildLastResults();
        buildMessagebox();
    }
    // These views are stacked above the wheel and panels in both orders; the pad, built last, is
    // topmost.
    buildTimer();
    buildChips();
    buildTake();
    buildButtons();
    if (look_.tarvoWidget)
        buildTarvo();
    buildPad();
    // pad_ is set only by buildPad, so this is the first call that reaches the blink handles.
    showRound();
    // Runs detached; the constructor does not wait for the player.
    runDetached(initializePlayer());
}

template <WheelGame G>
WheelScreen<G>::~WheelScreen()
{
    *alive_ = false;
    // Stops engine changes from reaching showRound while the screen is torn down.
    QObject::disconnect(&engine_, nullptr, this, nullptr);
    // Detached first: a press detector that ends a hold as it goes calls into the engine, which
    // must not draw on views being deleted.
    engine_.detach();
    // The direct children are deleted here, after the engine is detached, rather than later by
    // QObject's destructor; the list is copied first because each deletion removes a child from
    // children().
    const QList<QWidget *> views = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(views);
}

template <WheelGame G>
QCoro::Task<> WheelScreen<G>::initializePlayer()
{
    auto &player = shown_.player;
    // A weak copy: it expires when the screen's shared flag is freed with the screen, which tells
    // the coroutine after the await whether the screen still exists.
    const std::weak_ptr<bool> alive = alive_;
    // When the game waits for the player, the engine hears wheelReady only after the artboard is
    // shown; otherwise the engine is never told from here.
    if constexpr (WheelTraits<G>::wheelWaitsForPlayer) {
        auto init = player.initialize();
        co_await std::move(init);
        if (alive.expired())
            co_return;
        wheel_->showArtboard(player.artboard());
        engine_.wheelReady();
    } else {
        // Shown at once; the artboard appears when the player has it.
        auto init = player.initialize();
        co_await std::move(init);
        if (!alive.expired())
            wheel_->showArtboard(player.artboard());
    }
}

template <WheelGame G>
void WheelScreen<G>::buildWheel()
{
    wheel_ = new WheelWidget(look_, this);
    wheel_->setObjectName(QString(G::name) + QStringLiteral("WheelWidget"));
    // A player already initialized shows its artboard at once; otherwise initializePlayer shows it
    // when the await finishes.
    if constexpr (!WheelTraits<G>::wheelWaitsForPlayer) {
        if (shown_.player.isInitialized())
            wheel_->showArtboard(shown_.player.artboard());
    }
}

template <WheelGame G>
void WheelScreen<G>::buildTopPanel()
{
    // The engine is captured as a pointer by value, so the callbacks do not hold this to reach it.
    WheelRoundEngine<G> *engine = &engine_;
    topPanel_ = new TopPanel(
        look_, [this] { runDetached(ReportByGameId::getAllData(this, G::id)); },
        [this, engine] {
            // The engine is reset before the screen leaves.
            engine->exitReset();
            leave();
        },
        this);
    // Index 1 gets the plain name, the other game a "Game2" prefix, matching the aliases in the
    // header.
    topPanel_->setObjectName(G::index == 1 ? QStringLiteral("TopPanel") : QStringLiteral("Game2TopPanel"));
    TopPanel *panel = topPanel_;
    panel->setText(TopPanel::User, shown_.session.loggedInUsername);
    auto &balance = shown_.balance;
    // Each field is set from the current state first, then kept up to date by the listener on
    // every new state.
    panel->setText(TopPanel::Balance, balanceText(balance.state()));
    balance.listen(panel, [panel](const BalanceState &s) { panel->setText(TopPanel::Balance, balanceText(s)); });
    auto &store = shown_.store;
    panel->setText(TopPanel::Ticket, ticketText(store.state()));
    store.listen(panel, [panel](const StoreTicketState &s) { panel->setText(TopPanel::Ticket, ticketText(s)); });
    auto &draw = shown_.drawTime;
    panel->setText(TopPanel::Draw, drawText<G>(draw.state()));
    draw.listen(panel, [panel](const DrawtimeDateState<G> &s) { panel->setText(TopPanel::Draw, drawText<G>(s)); });
    auto &check = engine->checkLastBet();
    panel->setText(TopPanel::Win, winText<G>(check.state()));
    check.listen(panel, [panel](const ChecklastbetState<G> &s) { panel->setText(TopPanel::Win, winText<G>(s)); });
}

template <WheelGame G>
void WheelScreen<G>::buildJokers()
{
    jokers_ = new Last3Jokers(look_, this);
    jokers_->setObjectName(G::index == 1 ? QStringLiteral("Last3Jokers") : QStringLiteral("Game2Last3Jokers"));
    Last3Jokers *jokers = jokers_;
    // Only a loaded state changes the counts; any other state leaves the last counts shown.
    auto show = [jokers](const XvalueCountState<G> &s) {
        if (const auto *loaded = std::get_if<XvalueCountStateLoaded<G>>(&s))
            jokers->setCounts(loaded->count2X, loaded->count3X, loaded->count4X);
    };
    auto &counts = shown_.xValueCounts;
    show(counts.state());
    counts.listen(jokers, show);
}

template <WheelGame G>
void WheelScreen<G>::buildLastResults()
{
    last10_ = new Last10Data(look_, this);
    last10_->setObjectName(G::index == 1 ? QStringLiteral("Last10Data") : QStringLiteral("Game2Last10Data"));
    Last10Data *view = last10_;
    auto show = [view](const Last10dataState<G> &s) {
        std::visit(Overloaded{[view](const Last10dataInitial<G> &) { view->showLoading(); },
                              [view](const SkyduelErrorState<G> &) { view->showError(); },
                              [view](const Last10dataStateLoaded<G> &loaded) {
                                  QList<Last10Data::Column> columns;
                                  // Columns run in reverse data order: data [a, b, c] gives
                                  // columns c, b, a.
                                  for (auto it = loaded.data.crbegin(); it != loaded.data.crend(); ++it)
                                      columns.append({it->winner, Last10Data::mark(it->xValue)});
                                  view->showColumns(std::move(columns));
                              }},
                   s);
    };
    auto &results = shown_.results;
    show(results.state());
    results.listen(view, show);
}

template <WheelGame G>
void WheelScreen<G>::buildMessagebox()
{
    message_ = new Messagebox(look_, this);
    message_->setObjectName(G::index == 1 ? QStringLiteral("Game1Messagebox") : QStringLiteral("Game2Messagebox"));
    showMessage();
    // The text comes from the engine, so it is refreshed on every timer state whatever it holds,
    // as well as on every engine change through showRound.
    shown_.timer.listen(message_, [this](const TimerState<G> &) { showMessage(); });
}

template <WheelGame G>
void WheelScreen<G>::showMessage()
{
    // Null when an engine change arrives before buildMessagebox has run.
    if (message_)
        message_->setText(engine_.messageText());
}

template <WheelGame G>
void WheelScreen<G>::showRound()
{
    showMessage();
    // The pad is built last, so once it exists so do the views that share the blink handles.
    if (!pad_) // still being built
        return;
    const auto &round = engine_.round();
    // Each handle is started or stopped on every call, following the round's flag.
    auto blink = [](const BlinkHandle &handle, bool on) {
        if (on)
            handle.startBlinking();
        else
            handle.stopBlinking();
    };
    // The same handles were passed to the Take view and the right-side buttons, which blink with
    // them.
    blink(betOkBlink_, round.betOkBlinks);
    blink(prevBetBlink_, round.prevBetBlinks);
    blink(takeBlink_, round.takeBlinks);
    pad_->setBlinking(round.padBlinks);
}

template <WheelGame G>
void WheelScreen<G>::buildTimer()
{
    timer_ = new TimerWidget(this);
    timer_->setObjectName(G::index == 1 ? QStringLiteral("TimerWidget") : QStringLiteral("Game2TimerWidget"));
    TimerWidget *view = timer_;
    auto &timer = shown_.timer;
    view->setCountdown(countdownOf<G>(timer.state()));
    // The countdown, or nullopt while the timer is not loaded.
    timer.listen(view, [view](const TimerState<G> &s) { view->setCountdown(countdownOf<G>(s)); });
}

template <WheelGame G>
void WheelScreen<G>::buildChips()
{
    WheelRoundEngine<G> *engine = &engine_;
    chips_ = new SelectCurrentChip(look_, [engine](int value) { engine->onChip(value); }, this);
    chips_->setObjectName(G::index == 1 ? QStringLiteral("SelectCurrentChip") : QStringLiteral("Game2SelectCurrentChip"));
    SelectCurrentChip *view = chips_;
    // The selection follows the bet state's current chip, not the tap, so a chip the engine
    // refuses stays unselected.
    view->setSelected(engine->bets().state().currentChipValue);
    engine->bets().listen(view, [view](const WheelBetState<G> &s) { view->setSelected(s.currentChipValue); });
}

template <WheelGame G>
void WheelScreen<G>::buildTake()
{
    WheelRoundEngine<G> *engine = &engine_;
    take_ = new TakeAndBettotalWidget(look_, takeBlink_, [engine] { engine->takeButtonHandler(); }, this);
    take_->setObjectName(G::index == 1 ? QStringLiteral("TakeAndBettotalWidget")
                                       : QStringLiteral("Game2TakeAndBettotalWidget"));
    TakeAndBettotalWidget *view = take_;
    view->setTotal(engine->bets().state().totalAmount);
    engine->bets().listen(view, [view](const WheelBetState<G> &s) { view->setTotal(s.totalAmount); });
}

template <WheelGame G>
void WheelScreen<G>::buildButtons()
{
    WheelRoundEngine<G> *engine = &engine_;
    buttons_ = new RightsideButtons(look_, betOkBlink_, prevBetBlink_,
                                    [engine](RightsideButtons::Button which) {
                                        // Each of the four buttons maps to one engine handler.
                                        switch (which) {
                                        case RightsideButtons::Cancel: engine->onCancel(); break;
                                        case RightsideButtons::PreviousBet: engine->onPreviousBet(); break;
                                        case RightsideButtons::BetOk: engine->betokHandler(); break;
                                        case RightsideButtons::PreviousCancel: engine->onPreviousCancel(); break;
                                        }
                                    },
                                    this);
    buttons_->setObjectName(G::index == 1 ? QStringLiteral("RightsideButtons") : QStringLiteral("Game2RightsideButtons"));
}

template <WheelGame G>
void WheelScreen<G>::buildTarvo()
{
    tarvo_ = new TarvoWidget(look_, this);
    tarvo_->setObjectName(QStringLiteral("TarvoWidget"));
}

template <WheelGame G>
void WheelScreen<G>::buildPad()
{
    WheelRoundEngine<G> *engine = &engine_;
    // Tap, hold start and hold end of a number go to the engine in that order of the braced list.
    pad_ = new BettingScreen(look_,
                             {[engine](const QString &n) { engine->onNumberTap(n); },
                              [engine](const QString &n) { engine->onNumberHoldStart(n); },
                              [engine](const QString &n) { engine->onNumberHoldEnd(n); }},
                             this);
    pad_->setObjectName(QString(G::name) + QStringLiteral("BettingScreen"));
    BettingScreen *view = pad_;
    // Stakes are redrawn from every bet state, so any change of the table reaches the pad.
    view->setStakes(stakesOf(engine->bets().state().bets));
    engine->bets().listen(view, [view](const WheelBetState<G> &s) { view->setStakes(stakesOf(s.bets)); });
}

template <WheelGame G>
void WheelScreen<G>::leave()
{
    // Pops only when this screen is on the navigator's stack; otherwise the window is closed.
    if (Navigator *navigator = Navigator::of(this); navigator && navigator->indexOf(this) >= 0) {
        navigator->pop();
        return;
    }
    close();
}

template <WheelGame G>
void WheelScreen<G>::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later shows after a hide do not run afterFirstFrame again.
    if (firstFrameDone_)
        return;
    firstFrameDone_ = true;
    // After the first frame is drawn.
    firstFrame_->start(Millis(0), false);
}

template <WheelGame G>
void WheelScreen<G>::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

template <WheelGame G>
void WheelScreen<G>::relayout()
{
    const double W = width(), H = height();
    // A zero or negative size places nothing and keeps the old background.
    if (W <= 0 || H <= 0)
        return;
    // Only the picture at the size shown is kept; a later size loads it again.
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    // Rescales only when the size in device pixels changes or no scaled copy exists yet.
    if (scaledBackground_.isNull() || scaledFor_ != pixels) {
        // The source was released after the last scaling and must be loaded again.
        if (background_.isNull())
            background_ = loadAssetPixmap(look_.asset(look_.background));
        if (!background_.isNull()) {
            // Expanding keeps the aspect and covers the whole area; the overflow is cropped by
            // centring in paintEvent, e.g. 1600×900 into 1920×1200 becomes 2133×1200.
            scaledBackground_ = background_.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            // With the ratio set, paintEvent can divide the pixmap size back to logical units.
            scaledBackground_.setDevicePixelRatio(devicePixelRatioF());
            scaledFor_ = pixels;
        }
        releaseAssetPixmap(background_);
    }

    // 1: the wheel (its box, and the logo's foot 50 below it).
    const QSizeF wheelBox(look_.wheelSize * W, look_.wheelSize * H);
    // A negative left means centred: W = 1000 and wheelSize 0.5 give a 500 wide box at left 250.
    const double wheelLeft = look_.wheelLeftW < 0 ? (W - wheelBox.width()) / 2 : look_.wheelLeftW * W;
    // The top mixes a share of the width and a share of the height.
    const double wheelTop = look_.wheelTopW * W + look_.wheelTopH * H;
    // The widget is 50 taller than the box for the logo's foot; the artboard box starts at the
    // widget's top-left corner.
    wheel_->setGeometry(QRectF(wheelLeft, wheelTop, wheelBox.width(), wheelBox.height() + 50).toRect());
    wheel_->setArtboardBox(QRectF(QPointF(0, 0), wheelBox));

    // 2–5: the information views.
    topPanel_->setGeometry(QRectF(0, 0, W, look_.topPanelH * H).toRect());
    // A 2% right margin: at W = 1000 the left edge is 1000 − 20 − 285 = 695.
    jokers_->setGeometry(QRectF(W - 0.02 * W - 0.285 * W, 0.12 * H, 0.285 * W, 0.16 * H).toRect());
    last10_->setGeometry(QRectF(W - 0.02 * W - 0.285 * W, 0.29 * H, 0.285 * W, 0.18 * H).toRect());
    // 18 design units, scaled with the window as sizes in design units are.
    const double messageH = Scale::of(this).h(18);
    // Half the width, centred, its bottom 1 pixel above the screen's bottom edge.
    message_->setGeometry(QRectF((W - 0.5 * W) / 2, H - 1 - messageH, 0.5 * W, messageH).toRect());

    // 6: the countdown.
    const QSizeF countdown(0.075 * W, 0.07 * W);
    // From the right, X is measured from the right edge and Y from the top; otherwise X from the
    // left and Y from the bottom. Both sides of the box scale with the width.
    const QPointF countdownAt = look_.countdownFromRight
                                    ? QPointF(W - look_.countdownX * W - countdown.width(), look_.countdownY * H)
                                    : QPointF(look_.countdownX * W, H - look_.countdownY * H - countdown.height());
    timer_->setGeometry(QRectF(countdownAt, countdown).toRect());

    // 7–9: chips, Take and total, the right-side buttons.
    chips_->setGeometry(QRectF(0.01 * W, look_.chipsTopH * H, 0.26 * W, 0.33 * H).toRect());
    // The top is 0.55 H above the bottom, so the view ends 0.25 H above it.
    take_->setGeometry(QRectF(0, H - 0.25 * H - 0.3 * H, 0.2 * W, 0.3 * H).toRect());
    buttons_->setGeometry(QRectF(W - 0.02 * W - 0.3 * W, H - 0.26 * H - 0.28 * H, 0.3 * W, 0.28 * H).toRect());

    if (tarvo_)
        tarvo_->setGeometry(QRectF(0.22 * W, H - 0.08 * H - 0.55 * H, 0.46 * W, 0.55 * H).toRect());

    // 10: the number pad.
    const double row = BettingScreen::rowHeight(W);
    // The row height depends on the width only; the pad ends 5% of the height above the bottom.
    pad_->setGeometry(QRectF(0, H - 0.05 * H - row, W, row).toRect());
}

template <WheelGame G>
void WheelScreen<G>::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // Until a scaled copy exists (no background loaded or no size yet), the dirty area is filled
    // with one dark colour.
    if (scaledBackground_.isNull()) {
        p.fillRect(event->rect(), QColor(0x14, 0x08, 0x2E));
        return;
    }
    // The background is centred and covers the screen; only the dirty part is copied, one rect of
    // the region at a time under its own rect clip: a blit under the region itself (many rects,
    // cut by the views above) builds clip spans for every rect on every row.
    const double dpr = scaledBackground_.devicePixelRatio();
    const QSizeF size = QSizeF(scaledBackground_.size()) / dpr;
    // The origin is negative on the side where the scaled picture overflows, which centres it.
    const QPointF origin((width() - size.width()) / 2, (height() - size.height()) / 2);
    for (const QRect &rect : event->region()) {
        const QRectF target(rect);
        p.setClipRect(rect);
        // The source rect is the target's offset from the origin in device pixels, e.g. origin
        // (−106.5, 0) at ratio 1 reads x + 106.5.
        p.drawPixmap(target, scaledBackground_, QRectF((target.topLeft() - origin) * dpr, target.size() * dpr));
    }
}

// The only instantiations, matching the extern declarations in the header.
template class WheelScreen<Game1>;
template class WheelScreen<Game2>;

} // namespace tarvo
