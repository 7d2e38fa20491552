/*
 * The round's small views: top bar tiles, total bet plate, countdown, the two games' last-results
 * strips, the wheel animation host and the message line. Each view subscribes to its container
 * with listen, then calls its own show step once with the current state, so it has content before
 * the first emission. States are unpacked with get_if; a state that is not loaded gives
 * placeholder or empty text. Views that only display are transparent to mouse events, so touches
 * reach what lies beneath them. Every picture is looked up under the game's asset folder.
 */
#include "roulette/ui/roundviews.h"

#include "core/detached.h"
#include "core/session.h"
#include "services/animation/rivemanagers.h"
#include "services/animation/ui/animationview.h"
#include "account/balancecubit.h"
#include "reports/ui/reportbygameid.h"
#include "widgets/blinkingwrapper.h"
#include "widgets/fonts.h"

#include <QPainter>

#include <type_traits>

namespace tarvo {

namespace {

template <class G>
QString picture(const char *name)
{
    return QString(G::assetFolder) + QLatin1String(name);
}

const QColor kTextYellow(0xFF, 0xD6, 0x2E);

void drawCell(QPainter &p, const QRectF &cell, const QColor &fill, const QString &text, double fontShare)
{
    const double r = std::min(cell.width(), cell.height()) * 0.18;
    QLinearGradient g(cell.topLeft(), cell.bottomLeft());
    g.setColorAt(0, fill.lighter(135));
    g.setColorAt(1, fill.darker(120));
    p.setPen(QPen(QColor(255, 255, 255, 110), 1));
    p.setBrush(g);
    p.drawRoundedRect(cell, r, r);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // At least 1 pixel, so a collapsed cell still has a valid font size.
    f.setPixelSize(std::max(1, int(std::min(cell.height(), cell.width()) * fontShare)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(cell, Qt::AlignCenter, text);
}

} // namespace

// --- TopContents

template <class G>
TopContents<G>::TopContents(const Session &session, BalanceCubit &balance, ChecklastbetCubit<G> &check,
                            DrawtimeDateCubit<G> &drawTime, StoreTicketCubit<G> &store, std::function<void()> onExit,
                            QWidget *parent)
    : QWidget(parent), balance_(balance), check_(check), drawTime_(drawTime), store_(store)
{
    // The order fixes the indices that the show functions and resizeEvent use: 0 exit, 1 user, 2
    // points, 3 win, 4 date, 5 time, 6 game id, 7 info.
    static const char *const names[kTiles] = {"Exit.png", "User Id.png", "Points.png", "Win.png",
                                              "Date.png", "Time.png",    "gameid.png", "Info.png"};
    for (int i = 0; i < kTiles; ++i) {
        tiles_[i] = new PictureTile(picture<G>(names[i]), this);
        tiles_[i]->setTextBox(0.28, 0.96);
    }
    tiles_[0]->setOnTap(std::move(onExit));
    // The report request runs detached from the tap handler.
    tiles_[7]->setOnTap([this] { runDetached(ReportByGameId::getAllData(this, G::id)); });
    tiles_[1]->setText(session.loggedInUsername);
    // The ticket id in bold: thin strokes of the condensed face read faint at the tile's size.
    tiles_[6]->setTextStyle(kTextYellow, QString::fromLatin1(kFontBernard), 0.5, true);

    balance_.listen(this, [this](const BalanceState &) { showBalance(); });
    check_.listen(this, [this](const ChecklastbetState<G> &) { showWin(); });
    drawTime_.listen(this, [this](const DrawtimeDateState<G> &) { showDrawTime(); });
    store_.listen(this, [this](const StoreTicketState &) { showTicket(); });
    // The first values come from the current states.
    showBalance();
    showWin();
    showDrawTime();
    showTicket();
}

template <class G>
void TopContents<G>::showBalance()
{
    const auto *loaded = std::get_if<BalanceLoaded>(&balance_.state());
    // Two decimals; before the balance loads, 0.00 is shown.
    tiles_[2]->setText(loaded ? QString::number(loaded->balance, 'f', 2) : QStringLiteral("0.00"));
}

template <class G>
void TopContents<G>::showWin()
{
    const auto *loaded = std::get_if<ChecklastbetStateLoaded<G>>(&check_.state());
    // The win amount arrives as text and is shown unchanged.
    tiles_[3]->setText(loaded ? loaded->winAmount : QStringLiteral("0.00"));
}

template <class G>
void TopContents<G>::showDrawTime()
{
    const auto *loaded = std::get_if<DrawtimeDateStateLoaded<G>>(&drawTime_.state());
    // Date and time stay blank until loaded.
    tiles_[4]->setText(loaded ? loaded->drawDate : QString());
    tiles_[5]->setText(loaded ? loaded->drawTime : QString());
}

template <class G>
void TopContents<G>::showTicket()
{
    const auto *loaded = std::get_if<StoreTicketLoaded>(&store_.state());
    tiles_[6]->setText(loaded ? loaded->ticketId : QString());
}

template <class G>
void TopContents<G>::resizeEvent(QResizeEvent *)
{
    // Example: width 800, height 100 gives slot 100 and h 66. Exit is min(72.6, 90) = 72.6 wide,
    // centred at x 13.7; a plate is 94 wide at x = 3 + i × 100.
    const double slot = width() / double(kTiles);
    const double h = height() * 0.66;
    for (int i = 0; i < kTiles; ++i) {
        // Exit and Info are square icons; the others are plates with an icon and a value.
        const double w = (i == 0 || i == 7) ? std::min(h * 1.1, slot * 0.9) : slot * 0.94;
        tiles_[i]->setGeometry(QRectF(i * slot + (slot - w) / 2, (height() - h) / 2, w, h).toRect());
    }
}

// --- TotalBetWidget

template <class G>
TotalBetWidget<G>::TotalBetWidget(RouletteBetCubit<G> &bets, QWidget *parent) : PictureTile(picture<G>("Total Bet.png"), parent)
{
    setTextBox(0.46, 0.96);
    setTextStyle(Qt::white, QString(), 0.4);
    auto show = [this](const RouletteBetState<G> &s) {
        // The plate shows the sum of all stakes in numberBets.
        setText(QString::number(s.numberBets.total()));
    };
    bets.listen(this, show);
    show(bets.state());
}

// --- RouletteTimerWidget

template <class G>
RouletteTimerWidget<G>::RouletteTimerWidget(TimerCubit<G> &timer, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    picture_ = new PictureTile(picture<G>("Timer.png"), this);
    // Only pulse_, which wraps the number, is placed in resizeEvent.
    number_ = new PictureTile(QString(), nullptr);
    if constexpr (std::is_same_v<G, Game4>)
        number_->setTextStyle(Qt::white, QString::fromLatin1(kFontSagona), 0.62);
    else
        number_->setTextStyle(Qt::white, QString::fromLatin1(kFontDigital), 0.62);
    pulse_ = new BlinkingWrapper(number_, false, this);
    timer.listen(this, [this](const TimerState<G> &s) { show(s); });
    show(timer.state());
}

template <class G>
void RouletteTimerWidget<G>::show(const TimerState<G> &state)
{
    const auto *loaded = std::get_if<TimerStateLoaded<G>>(&state);
    // Empty while the timer is not loaded.
    number_->setText(loaded ? QString::number(loaded->countdown) : QString());
    if constexpr (std::is_same_v<G, Game3>) {
        // Game3 only: at 10 and below the digits turn red and blink, and above that they go back
        // to white. Game4 keeps the style set in the constructor and never blinks.
        const bool late = loaded && loaded->countdown <= 10;
        number_->setTextStyle(late ? QColor(0xFF, 0x30, 0x30) : Qt::white, QString::fromLatin1(kFontDigital), 0.62);
        pulse_->setBlinking(late);
    }
}

template <class G>
QString RouletteTimerWidget<G>::text() const
{
    return number_->text();
}

template <class G>
bool RouletteTimerWidget<G>::isPulsing() const
{
    return pulse_->isBlinking();
}

template <class G>
void RouletteTimerWidget<G>::resizeEvent(QResizeEvent *)
{
    picture_->setGeometry(rect());
    // The digits sit in the window on the right of the clock icon.
    const QSizeF s = size();
    // Example: a 200×80 widget puts the digits at (72, 14, 112, 51).
    pulse_->setGeometry(QRectF(s.width() * 0.36, s.height() * 0.18, s.width() * 0.56, s.height() * 0.64).toRect());
}

// --- Last10WinnersWidget

Last10WinnersWidget::Last10WinnersWidget(Last10dataCubit<Game3> &last10, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto show = [this](const Last10dataState<Game3> &s) {
        const auto *loaded = std::get_if<Last10dataStateLoaded<Game3>>(&s);
        if (!loaded)
            return; // an error keeps what was shown
        loaded_ = true;
        cells_.clear();
        // The last of the list on the left: the newest result ends on the right.
        for (auto it = loaded->data.crbegin(); it != loaded->data.crend(); ++it)
            cells_ << it->winner;
        update();
    };
    last10.listen(this, show);
    show(last10.state());
}

QColor Last10WinnersWidget::cellColour(int index) const
{
    // An index past the list reads as empty text; the red and dark shades are this game's own.
    return resultCellColour(cells_.value(index), QColor(0xD3, 0x1F, 0x1F), QColor(0x18, 0x18, 0x1C));
}

namespace {

// The plate at `size` (device pixels) with its caption and corners at the plate's own aspect:
// where the box is wider than the picture at that height (the enlarged table), only the plain
// stretches between the corners and the centred caption grow.
QPixmap sizedPlate(const QPixmap &source, const QSize &size)
{
    // A null source or empty target gives a null pixmap, which paintEvent skips.
    if (source.isNull() || size.isEmpty())
        return {};
    const double sy = size.height() / double(source.height());
    // Fractions of the picture's width: corner, caption (centred), corner.
    constexpr double kCorner = 0.05, kCaption = 0.5;
    const double fixed = (2 * kCorner + kCaption) * source.width() * sy;
    // A plain stretch is used when the box is no wider than the scaled picture, or too narrow for
    // the fixed parts.
    if (fixed > size.width() || size.width() <= source.width() * sy)
        return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap plate(size);
    plate.fill(Qt::transparent);
    QPainter p(&plate);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double sw = source.width(), sh = source.height();
    // Example: source 400×40 into 1200×60 gives sy 1.5, corner 30, caption 300, stretch 420,
    // plainW 80. The caption lands at 450..750 and the right corner at 1170.
    const double corner = kCorner * sw * sy, caption = kCaption * sw * sy;
    const double stretch = (size.width() - 2 * corner - caption) / 2;
    const double plainW = (1 - 2 * kCorner - kCaption) / 2 * sw;
    struct Slice {
        double from, width, to, toWidth;
    };
    const Slice slices[] = {
        {0, kCorner * sw, 0, corner},
        {kCorner * sw, plainW, corner, stretch},
        {kCorner * sw + plainW, kCaption * sw, corner + stretch, caption},
        {kCorner * sw + plainW + kCaption * sw, plainW, corner + stretch + caption, stretch},
        {sw - kCorner * sw, kCorner * sw, size.width() - corner, corner},
    };
    for (const Slice &slice : slices)
        p.drawPixmap(QRectF(slice.to, 0, slice.toWidth, size.height()), source, QRectF(slice.from, 0, slice.width, sh));
    return plate;
}

} // namespace

void Last10WinnersWidget::resizeEvent(QResizeEvent *)
{
    // Rebuilt in device pixels on every resize and tagged with the ratio, so drawing it at 0,0
    // covers the logical size.
    background_ = sizedPlate(loadAssetPixmap(picture<Game3>("Last 10 Win.png")), size() * devicePixelRatioF());
    background_.setDevicePixelRatio(devicePixelRatioF());
}

void Last10WinnersWidget::paintEvent(QPaintEvent *)
{
    // Before the first load nothing is painted, not even the plate.
    if (!loaded_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!background_.isNull())
        p.drawPixmap(0, 0, background_);
    // Ten equal cells inside the plate's window, under its caption band.
    const QRectF window(width() * 0.03, height() * 0.38, width() * 0.94, height() * 0.52);
    const double step = window.width() / 10.0;
    for (int i = 0; i < 10; ++i) {
        const QRectF cell(window.left() + i * step + step * 0.06, window.top(), step * 0.88, window.height());
        // Slots without a result are drawn empty in a fixed shade, so ten cells always show.
        if (i < cells_.size())
            drawCell(p, cell, cellColour(i), cells_[i], 0.55);
        else
            drawCell(p, cell, QColor(40, 30, 60), QString(), 0.55);
    }
}

// --- Last10dataWidgetGame4

Last10dataWidgetGame4::Last10dataWidgetGame4(Last10dataCubit<Game4> &last10, bool horizontal, QWidget *parent)
    : QWidget(parent), horizontal_(horizontal)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto show = [this](const Last10dataState<Game4> &s) {
        const auto *loaded = std::get_if<Last10dataStateLoaded<Game4>>(&s);
        // Unlike Game3, a state that is not loaded clears the cells, and the strip paints nothing
        // until the next load.
        loaded_ = loaded != nullptr;
        cells_.clear();
        if (loaded) {
            // At most the first ten entries, in list order; index 0 is the one paintEvent frames
            // as latest.
            for (int i = 0; i < loaded->data.size() && i < 10; ++i)
                cells_ << loaded->data[i].winner;
        }
        update();
    };
    last10.listen(this, show);
    show(last10.state());
}

QColor Last10dataWidgetGame4::cellColour(int index) const
{
    return resultCellColour(cells_.value(index), QColor(0xA3, 0x0E, 0x18), QColor(0x14, 0x12, 0x16));
}

QSizeF Last10dataWidgetGame4::cellSize(QSizeF screen) const
{
    // Example: screen height 1000 gives 150×90 horizontal or 120×80 vertical. These are the same
    // ratios that cap the step in paintEvent.
    return horizontal_ ? QSizeF(0.15 * screen.height(), 0.09 * screen.height())
                       : QSizeF(0.12 * screen.height(), 0.08 * screen.height());
}

void Last10dataWidgetGame4::paintEvent(QPaintEvent *)
{
    if (!loaded_ || cells_.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = int(cells_.size());
    // Horizontal cells share the width but get no wider than 15:9 of the height. Example: width
    // 900, height 60, ten cells: min(90, 100) = 90. Vertical cells always take a tenth of the
    // height, whatever the count.
    const double step = horizontal_ ? std::min(width() / double(n), height() * 15.0 / 9.0)
                                    : std::min(height() / 10.0, width() * 8.0 / 12.0);
    for (int i = 0; i < n; ++i) {
        const QRectF cell = horizontal_ ? QRectF(i * step, 0, step, height()) : QRectF(0, i * step, width(), step);
        const QRectF inner = cell.adjusted(2, 2, -2, -2);
        drawCell(p, inner, cellColour(i), cells_[i].trimmed(), 0.5);
        if (i == 0) {
            // The latest result carries a thin gold frame.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(0xFF, 0xD2, 0x4A), 2));
            const double r = std::min(inner.width(), inner.height()) * 0.18;
            p.drawRoundedRect(inner, r, r);
        }
    }
}

// --- RouletteWheelWidget

template <class G>
RouletteWheelWidget<G>::RouletteWheelWidget(RiveManager<G> &player, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // The view shows the player's artboard; this widget only sizes it to fill itself.
    view_ = new anim::AnimationView(player.artboard(), this);
    view_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

template <class G>
void RouletteWheelWidget<G>::resizeEvent(QResizeEvent *)
{
    view_->setGeometry(rect());
}

// --- RouletteMessageLine

template <class G>
RouletteMessageLine<G>::RouletteMessageLine(RouletteRoundEngine<G> &engine, QWidget *parent)
    : MessageStrip(picture<G>("Strip.png"), parent), engine_(engine)
{
    // Every engine change rereads the whole message text.
    QObject::connect(&engine, &RouletteEngineSignals::changed, this, [this] { refresh(); });
    refresh();
}

template <class G>
void RouletteMessageLine<G>::refresh()
{
    setText(engine_.messageText());
}

// Explicit instantiations for both games; the Last10 widgets are not templates.
template class TopContents<Game3>;
template class TopContents<Game4>;
template class TotalBetWidget<Game3>;
template class TotalBetWidget<Game4>;
template class RouletteTimerWidget<Game3>;
template class RouletteTimerWidget<Game4>;
template class RouletteWheelWidget<Game3>;
template class RouletteWheelWidget<Game4>;
template class RouletteMessageLine<Game3>;
template class RouletteMessageLine<Game4>;

} // namespace tarvo
