/*
 * The betting table widget. At construction it builds one press detector and one BetSpotView per
 * spot from the tablelayout spot list. After that it keeps their stakes and highlights in step
 * with the bet container (rebuild), places them for the widget's size and overlay state
 * (relayout), and closes the enlarged overlay once the countdown runs low (overlayGuard). spots_
 * keeps the layout's order: relayout pairs spots_[i] with the i-th place, and spotAt reads that
 * order as stacking order. paintEvent draws only the table picture, from a cached layer; each spot
 * paints itself.
 */
#include "roulette/ui/roulettetable.h"

#include "core/assets.h"
#include "roulette/betkeys.h"
#include "roulette/ui/betspotview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

namespace tarvo {

namespace {

namespace tl = tablelayout;

// Double zero layout when the game's traits set zeroLineGroups, single otherwise.
template <class G>
constexpr tl::Zeros zerosOf()
{
    return RouletteTraits<G>::zeroLineGroups ? tl::Zeros::Double : tl::Zeros::Single;
}

// Game3 closes betting at countdown 9, Game4 (in the detector) at 10.
template <class G>
constexpr int closedBelow()
{
    // The bound is exclusive: 10 means countdown 9 and below count as closed, the same test
    // bettingClosed makes for Game3.
    return std::same_as<G, Game4> ? 11 : 10;
}
// overlayGuard closes the enlarged table from countdown 9 downward.
constexpr int kOverlayGuardBelow = 10;

// Empty while the timer is not in its loaded state, and every caller then treats betting as open.
template <class G>
std::optional<int> loadedCountdown(const Cubit<TimerState<G>> &timer)
{
    if (const auto *loaded = std::get_if<TimerStateLoaded<G>>(&timer.state()))
        return loaded->countdown;
    return std::nullopt;
}

// The bet key whose stake a spot prints. A quad or street that quadKey or trioKey does not
// recognise falls back to key 0. A zero-line spot uses its group key only when groupId is
// non-zero, otherwise its own recordKey.
int keyOf(const tl::SpotPlace &s)
{
    const QList<int> numbers(s.numbers.begin(), s.numbers.end());
    switch (s.kind) {
    case tl::SpotKind::Straight:
    case tl::SpotKind::Zero: return s.numbers.front();
    case tl::SpotKind::RowSplit:
    case tl::SpotKind::ColumnSplit: return splitKey(s.numbers[0], s.numbers[1]);
    case tl::SpotKind::Quad: return quadKey(numbers).value_or(0);
    case tl::SpotKind::Street: return trioKey(numbers).value_or(0);
    case tl::SpotKind::Column:
    case tl::SpotKind::Dozen:
    case tl::SpotKind::EvenMoney: return groupKey(s.groupId);
    case tl::SpotKind::ZeroLine: return s.groupId ? groupKey(s.groupId) : s.recordKey;
    }
    return 0;
}

// Loads each path from disk once per process; later calls reuse the stored image. A file that
// fails to load stays a null QImage, and paintEvent then draws nothing.
const QImage &tablePicture(const QString &path)
{
    static QHash<QString, QImage> pictures;
    auto it = pictures.find(path);
    if (it == pictures.end())
        it = pictures.insert(path, QImage(assetPath(path)));
    return *it;
}

} // namespace

template <class G>
RouletteTable<G>::RouletteTable(RouletteTableDeps<G> deps, QWidget *parent)
    : QWidget(parent), deps_(std::move(deps)), layer_([this](QPainter &p, const QSize &size) {
          // The layer always gets the whole picture stretched to the size asked for, so it is
          // rendered again only when the box size changes.
          p.setRenderHint(QPainter::SmoothPixmapTransform);
          p.drawImage(QRect(QPoint(0, 0), size), picture_);
      })
{
    // env_ must be complete before buildSpots hands it to each detector.
    env_.timers = deps_.timers;
    env_.sounds = deps_.sounds;
    env_.closedBelow = closedBelow<G>();
    env_.countdown = [this] { return loadedCountdown<G>(deps_.timer); };
    // A waiting win closes betting too: Game3's canPress covers it, Game4 has no canPress, and
    // its touches would otherwise click while nothing can be placed.
    env_.betsLocked = [] { return roundFlags<G>().betsLocked || roundFlags<G>().takePending; };
    picture_ = tablePicture(QString(G::assetFolder) + QStringLiteral("table.png"));

    // Spots must exist before the first rebuild, which applies the current bets at once instead of
    // waiting for the container's next emission.
    buildSpots();
    rebuild(deps_.bets.state());
    deps_.bets.listen(this, [this](const RouletteBetState<G> &state) { rebuild(state); });
    // A toggled overlay changes enlarged(), and with it the box size and whether the strip is
    // shown.
    deps_.overlay.listen(this, [this](bool) { relayout(); });
    deps_.timer.listen(this, [this](const TimerState<G> &) { overlayGuard(); });
    // The results container is optional; when it is set, its loads decide whether Game3's strip
    // appears.
    if (deps_.last10)
        deps_.last10->listen(this, [this](const Last10dataState<G> &) { relayout(); });
}

template <class G>
RouletteTable<G>::~RouletteTable()
{
    // The spots end their holds while the containers they call still exist; the states those
    // calls emit find no spots left to show them.
    const std::vector<Spot> spots = std::move(spots_);
    // Emptying spots_ first is what lets rebuild calls emitted while the detectors are deleted
    // touch no spot.
    spots_.clear();
    for (const Spot &spot : spots)
        delete spot.detector;
}

template <class G>
void RouletteTable<G>::buildSpots()
{
    // Created in stacking order: a later sibling lies over an earlier one and receives the touch.
    for (const tl::SpotPlace &place : tl::spots(zerosOf<G>(), QSizeF(1, 1))) {
        Spot spot;
        spot.place = place;
        // Computed once here; rebuild looks the stake up under this key on every bet change.
        spot.key = keyOf(place);
        spot.view = new BetSpotView(place.text);
        spot.detector = new RouletteCustomPressDetect(spot.view, callbacksFor(spot), env_,
                                                      RouletteCustomPressDetect::kDebounce, this);
        spots_.push_back(std::move(spot));
    }
}

template <class G>
void RouletteTable<G>::rebuild(const RouletteBetState<G> &state)
{
    for (Spot &spot : spots_) {
        // Every spot prints the stake under its key (for the outside bets Game3 reads it through
        // getGroupDisplayedAmount, which is the same entry).
        spot.view->setAmount(state.numberBets.value(spot.key));
        const bool number = spot.place.kind == tl::SpotKind::Straight || spot.place.kind == tl::SpotKind::Zero;
        // Only straight and zero spots light up, when their number is among pressedNumbers.
        spot.view->setHighlighted(number && state.pressedNumbers.count(spot.place.numbers.front()));
    }
}

template <class G>
bool RouletteTable<G>::stripShown() const
{
    // Hidden when there is no strip or the table is not enlarged. Game3 also needs loaded last
    // results.
    if (!strip_ || !enlarged())
        return false;
    if constexpr (std::same_as<G, Game3>) {
        return deps_.last10 && std::holds_alternative<Last10dataStateLoaded<G>>(deps_.last10->state());
    } else {
        return true;
    }
}

template <class G>
double RouletteTable<G>::screenHeight() const
{
    // A positive session height wins; otherwise the window's height, or this widget's if it has no
    // window.
    if (session().screenHeight > 0)
        return session().screenHeight;
    return window() ? window()->height() : height();
}

template <class G>
void RouletteTable<G>::relayout()
{
    // Example, Game3 enlarged with maxW 1000, maxH 600, screen height 800: W 980, H = 600−68−72−10
    // = 450, stripH 60, gap 8. With the strip shown, box = (10, 68, 980, 450).
    const double maxW = width();
    const double maxH = height();
    const double sh = screenHeight();
    double W = 0, H = 0, stripH = 0, gap = 0;
    if constexpr (std::same_as<G, Game3>) {
        if (enlarged()) {
            W = 0.98 * maxW;
            H = maxH - (0.1 * maxH + 8) - 0.09 * sh - 10;
            stripH = 0.1 * maxH;
            gap = 8;
        } else {
            W = 0.7 * maxW;
            H = 0.9 * maxH;
        }
    } else {
        if (enlarged()) {
            W = 0.98 * maxW;
            H = maxH - (0.09 * sh + 5) - 5;
            stripH = 0.09 * sh;
            gap = 5;
        } else {
            W = 0.82 * maxW;
            H = 0.82 * maxH;
        }
    }
    // In a very small space the formulas go negative; the box then collapses to zero instead.
    W = std::max(0.0, W);
    H = std::max(0.0, H);
    const bool strip = stripShown();
    const double top = strip ? stripH + gap : 0;
    const QRect box(int(std::lround((maxW - W) / 2)), int(std::lround(top)), int(std::lround(W)), int(std::lround(H)));

    if (strip_) {
        strip_->setVisible(strip);
        if (strip)
            strip_->setGeometry(box.left(), 0, box.width(), int(std::lround(stripH)));
    }
    if (messageLine_) {
        // At the foot, below the table's gold edge: a little lower than it asks where the room
        // under the table is short, never under kMinMessageHeight.
        constexpr int kMinMessageHeight = 18;
        const int h = std::max(0, messageLine_->sizeHint().height());
        // The line never gets taller than its hint, and it moves down to stay clear of the box,
        // but not past height−18. Example: height 600, hint 30, box bottom 590 gives top =
        // max(570, min(592, 582)) = 582, an 18-pixel line.
        const int top = std::max(height() - h, std::min(box.bottom() + 2, height() - kMinMessageHeight));
        messageLine_->setGeometry(0, top, width(), height() - top);
    }

    // The spots are placed again only when the box really changed; otherwise only the strip and
    // message line move.
    if (box != box_) {
        box_ = box;
        const auto places = tl::spots(zerosOf<G>(), QSizeF(box.size()));
        const tl::Units u{QSizeF(box.size())};
        // Pairs by index, which holds because tl::spots returns the same order buildSpots used;
        // the double bound guards a length mismatch.
        for (size_t i = 0; i < spots_.size() && i < places.size(); ++i) {
            Spot &spot = spots_[i];
            spot.place.rect = places[i].rect;
            // Rounded edges, so that neighbouring spots meet without gaps or overlaps.
            const QRectF r = places[i].rect.translated(box.topLeft());
            const QPoint topLeft(int(std::lround(r.left())), int(std::lround(r.top())));
            const QPoint bottomRight(int(std::lround(r.right())), int(std::lround(r.bottom())));
            // At least one pixel each way, so a tiny box still leaves every detector a hit area.
            spot.detector->setGeometry(QRect(topLeft, QSize(std::max(1, bottomRight.x() - topLeft.x()),
                                                            std::max(1, bottomRight.y() - topLeft.y()))));
            if constexpr (std::same_as<G, Game4>) {
                using K = tl::SpotKind;
                const K kind = spot.place.kind;
                // Game4 only: the inside bets fit their stake text to 0.55 of u.ch.
                if (kind == K::RowSplit || kind == K::ColumnSplit || kind == K::Quad || kind == K::Street)
                    spot.view->setAmountFitHeight(0.55 * u.ch);
            }
        }
        update();
    }
}

template <class G>
const typename RouletteTable<G>::Spot *RouletteTable<G>::spotAt(QPoint pos) const
{
    // Later spots lie over earlier ones.
    for (auto it = spots_.rbegin(); it != spots_.rend(); ++it) {
        if (it->detector->isVisible() && it->detector->geometry().contains(pos))
            return &*it;
    }
    return nullptr;
}

template <class G>
bool RouletteTable<G>::bettingClosed() const
{
    const RoundFlags &flags = roundFlags<G>();
    if (flags.betsLocked || flags.takePending)
        return true;
    if constexpr (std::same_as<G, Game3>) {
        const auto countdown = loadedCountdown<G>(deps_.timer);
        // Example: countdown 10 is open, 9 is closed. With no loaded countdown betting stays open
        // unless a flag is set.
        return countdown && *countdown < 10;
    } else {
        // Game4's round flow locks betting below 11; the detector tests the countdown itself.
        return false;
    }
}

template <class G>
void RouletteTable<G>::overlayGuard()
{
    const auto countdown = loadedCountdown<G>(deps_.timer);
    // Acts only while enlarged. It runs on every timer emission and once after the first show.
    if (countdown && *countdown < kOverlayGuardBelow && enlarged())
        deps_.overlay.hideOverlay();
}

template <class G>
void RouletteTable<G>::setLastResultsStrip(QWidget *strip)
{
    // A replaced strip is deleted. Passing the same pointer keeps it; passing null deletes the old
    // one and leaves none. QPointer turns a strip deleted elsewhere into null.
    if (strip_ && strip_ != strip)
        delete strip_;
    strip_ = strip;
    if (strip_)
        strip_->setParent(this);
    relayout();
}

template <class G>
void RouletteTable<G>::setMessageLine(QWidget *line)
    requires std::same_as<G, Game3>
{
    // Same ownership rules as the strip. show() is needed because a child added to an already
    // visible widget stays hidden.
    if (messageLine_ && messageLine_ != line)
        delete messageLine_;
    messageLine_ = line;
    if (messageLine_) {
        messageLine_->setParent(this);
        messageLine_->show();
    }
    relayout();
}

// Only the picture is painted here: a changed spot repaints its own rectangle, and the picture
// beneath it is blitted from the cached layer.
template <class G>
void RouletteTable<G>::paintEvent(QPaintEvent *event)
{
    // Nothing is drawn before relayout has given a box, or when the picture failed to load.
    if (picture_.isNull() || box_.isEmpty())
        return;
    QPainter p(this);
    // Only the damaged part inside the box is copied from the layer, at the device pixel ratio.
    blitRegion(p, layer_.pixmap(box_.size(), devicePixelRatioF()), event->region() & box_, box_.topLeft());
}

template <class G>
void RouletteTable<G>::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

template <class G>
void RouletteTable<G>::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs once, deferred to the event loop so the check happens after showing has finished. Later
    // shows rely on timer emissions.
    if (!guardedOnce_) {
        guardedOnce_ = true;
        QTimer::singleShot(0, this, [this] { overlayGuard(); });
    }
}

// The explicit instantiations that the header's extern template declarations point to.
template class RouletteTable<Game3>;
template class RouletteTable<Game4>;

} // namespace tarvo
