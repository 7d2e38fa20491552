/*
 * The lobby page. A top bar holds a sideways-scrolling row of chips (user name, balance, a
 * blinking deposit notice, withdraw, refresh) and a close button. Below it sits a grid of square
 * game cards, one per gameCardEntries entry, over a gradient background with a drifting logo. One
 * ping-pong driver (cycle_) fades the page content and moves the logo; a second (blink_) fades the
 * notice chip. On the first show, startUp starts each game's round feeds and the withdrawal
 * requests. The network coroutines run detached, and most check a QPointer or registry weak_ptr
 * after each request before touching anything.
 */
#include "session/ui/gameselection.h"

#include "app/errorlog.h"
#include "app/ui/navigator.h"
#include "core/detached.h"
#include "core/registry.h"
#include "core/session.h"
#include "net/dioclient.h"
#include "net/httpexception.h"
#include "round/roundqueries.h"
#include "round/winningnumbercubit.h"
#include "session/authcubit.h"
#include "session/balancecubit.h"
#include "session/depositblinkingcubit.h"
#include "session/lobbyformat.h"
#include "session/ui/icons.h"
#include "session/ui/modallayer.h"
#include "session/ui/withdrawaldialog.h"
#include "widgets/blinkingimage.h"
#include "widgets/fonts.h"
#include "widgets/imagefit.h"
#include "widgets/pingpong.h"
#include "widgets/scale.h"

#include <QEasingCurve>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>
#include <optional>

namespace tarvo {

namespace {

const QColor kBackgroundTop(0x14, 0x08, 0x2E);
const QColor kBackgroundBottom(0x04, 0x03, 0x0C);

// Server paths. kApprovePath ends in a slash because the transaction id is appended to it.
const QString kPendingPath = QStringLiteral("/api/userBalance/getPendingWithdrawals");
const QString kParentAgentPath = QStringLiteral("/api/userbalance/getParentAgent");
const QString kWithdrawalPath = QStringLiteral("/api/userBalance/requestWithdrawal");
const QString kApprovePath = QStringLiteral("/api/userBalance/approveTransaction/");

// Only a JSON boolean true counts as success; the string "true" or the number 1 do not, because
// QJsonValue equality compares types too.
bool succeeded(const QJsonObject &reply) { return reply.value(QLatin1String("success")) == QJsonValue(true); }

// The text form of a number or text value; empty for anything else.
QString textForm(const QJsonValue &value)
{
    // Strings pass through unchanged.
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole numbers below 1e15 print without a fraction, so 42.0 gives "42" and stays exact
        // through qint64. Other numbers use the shortest form, e.g. 2.5 gives "2.5" and 1e20 gives
        // "1e+20".
        if (d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, arrays and objects give an empty string.
    return {};
}

// Returns a number field, or text parsed after trimming (" 12.50 " gives 12.5). Anything
// unparsable, a bool, null or a non-finite result gives 0.
double decimalOrZero(const QJsonValue &value)
{
    bool ok = false;
    const double d = value.isDouble() ? value.toDouble() : textForm(value).trimmed().toDouble(&ok);
    // The numeric branch never touches ok, so it is set here.
    if (value.isDouble())
        ok = true;
    return ok && std::isfinite(d) ? d : 0.0;
}

// Built outside the coroutines: GCC 12 miscompiles string literals in their braced lists.
QJsonObject withdrawalBody(double amount, const QString &password)
{
    // Request body for a withdrawal: {"amount": amount, "password": password}.
    return QJsonObject{{QStringLiteral("amount"), amount}, {QStringLiteral("password"), password}};
}

// Body for approving a deposit: {"status": true}.
QJsonObject approvalBody() { return QJsonObject{{QStringLiteral("status"), true}}; }

// The four looks that LobbyChip::paintEvent switches on for fill, border and ink.
enum class ChipStyle { Glass, Gold, Green, Red };

} // namespace

// A rounded chip with an icon and a text; some of them are buttons.
class LobbyChip : public QAbstractButton {
public:
    // opacity is a callback read on every paint, so each chip follows the page's shared fade
    // without being notified. No focus keeps the chips out of keyboard navigation.
    LobbyChip(ChipStyle style, std::optional<Icon> icon, QWidget *parent, std::function<double()> opacity)
        : QAbstractButton(parent), style_(style), icon_(icon), opacity_(std::move(opacity))
    {
        setFocusPolicy(Qt::NoFocus);
    }
    // A second factor multiplied with the page opacity; only the blink driver changes it, for the
    // notice chip.
    void setExtraOpacity(double opacity)
    {
        extra_ = opacity;
        update();
    }
    double extraOpacity() const { return extra_; }

    // Must match paintEvent's spacing: 14 left inset, 26 for the icon, and the text. At unit
    // scale, a 100 px text with an icon gives 100 + 26 + 30 = 156.
    int preferredWidth(const Scale &s) const
    {
        const int iconPart = icon_ ? int(s.h(26)) : 0;
        return QFontMetrics(font(s)).horizontalAdvance(text()) + iconPart + int(s.h(30));
    }

protected:
    // Shared by preferredWidth and paintEvent, so the measured width and the drawn text agree.
    QFont font(const Scale &s) const { return assetFont(kFontSagona, s.h(15), QFont::Bold); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity_() * extra_);
        const Scale s = Scale::of(this);
        // Inset by one pixel so the 1.2-wide border is not cut off at the widget's edges.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        // A radius of half the height makes the ends fully round.
        const double radius = r.height() / 2;
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        QColor border(255, 255, 255, 50);
        QColor ink = Qt::white;
        switch (style_) {
        case ChipStyle::Glass:
            fill.setColorAt(0, QColor(255, 255, 255, 36));
            fill.setColorAt(1, QColor(255, 255, 255, 14));
            break;
        case ChipStyle::Gold:
            fill.setColorAt(0, QColor(0x3A, 0x2A, 0x08, 230));
            fill.setColorAt(1, QColor(0x1E, 0x15, 0x03, 230));
            border = QColor(0xF5, 0xC4, 0x51);
            ink = QColor(0xFF, 0xD9, 0x6A);
            break;
        case ChipStyle::Green:
            fill.setColorAt(0, QColor(0x2F, 0xD0, 0x74));
            fill.setColorAt(1, QColor(0x12, 0x8A, 0x45));
            border = QColor(0xA8, 0xFF, 0xC8, 160);
            break;
        case ChipStyle::Red:
            fill.setColorAt(0, QColor(0xF4, 0x4B, 0x4B));
            fill.setColorAt(1, QColor(0xB7, 0x1C, 0x1C));
            border = QColor(0xFF, 0xB4, 0xB4, 150);
            break;
        }
        // A pressed chip is drawn at 80 % of its normal opacity.
        if (isDown())
            p.setOpacity(p.opacity() * 0.8);
        p.setBrush(fill);
        p.setPen(QPen(border, 1.2));
        p.drawRoundedRect(r, radius, radius);
        double x = r.left() + s.h(14);
        if (icon_) {
            const double side = s.h(19);
            paintIcon(p, *icon_, QRectF(x, r.center().y() - side / 2, side, side), ink);
            x += s.h(26);
        }
        p.setFont(font(s));
        p.setPen(ink);
        p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    ChipStyle style_;
    std::optional<Icon> icon_;
    std::function<double()> opacity_;
    double extra_ = 1.0;
};

// The top bar's row of chips; it scrolls sideways when it does not fit.
class ChipRow : public QWidget {
public:
    using QWidget::QWidget;

    void setItems(std::vector<QWidget *> items, int gap)
    {
        items_ = std::move(items);
        gap_ = gap;
        place();
    }
    // Lays out visible items left to right, gap_ apart, shifted by scroll_ and centred vertically.
    // Hidden items take no space, so hiding the notice closes its gap. With widths 100 and 150 and
    // a gap of 10, contentWidth_ is 250; in a 200-wide row, maxScroll is 50.
    void place()
    {
        int x = 0;
        for (QWidget *w : items_) {
            if (w->isHidden())
                continue;
            w->move(x - scroll_, (height() - w->height()) / 2);
            x += w->width() + gap_;
        }
        contentWidth_ = qMax(0, x - gap_);
        const int maxScroll = qMax(0, contentWidth_ - width());
        // If the row grew or the content shrank, scroll_ is clamped and placement redone once; the
        // second pass cannot clamp again.
        if (scroll_ > maxScroll) {
            scroll_ = maxScroll;
            place();
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void wheelEvent(QWheelEvent *event) override
    {
        const QPoint delta = event->angleDelta();
        // Horizontal wheel movement wins over vertical. Half the delta is used, so one notch of
        // 120 scrolls 60 px, clamped to the scrollable range.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        scroll_ = qBound(0, scroll_ - step / 2, qMax(0, contentWidth_ - width()));
        place();
        event->accept();
    }

private:
    std::vector<QWidget *> items_;
    int gap_ = 0;
    int scroll_ = 0;
    int contentWidth_ = 0;
};

// A square game card: its picture with rounded corners and a centred label.
class GameCard : public QAbstractButton {
public:
    // The label depends only on whether the entry has a screen factory. WA_Hover makes hover
    // changes repaint, for the lighter shade and gold border.
    GameCard(const GameCardEntry &entry, QWidget *parent, std::function<double()> opacity)
        : QAbstractButton(parent), picture_(loadAssetPixmap(entry.image)), opacity_(std::move(opacity))
    {
        setText(entry.screen ? QStringLiteral("Play Now") : QStringLiteral("Coming Soon"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    // Drops the cached scaled picture; the next paint rebuilds it at the new size.
    void resizeEvent(QResizeEvent *) override { scaled_ = {}; }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(opacity_());
        const Scale s = Scale::of(this);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        const double radius = s.h(18);
        QPainterPath clip;
        clip.addRoundedRect(r, radius, radius);
        // Crops the picture to cover the card and scales it once. A missing picture leaves only
        // the dark placeholder fill.
        if (scaled_.isNull() && !picture_.isNull()) {
            const FittedRects fit = fitImage(ImageFit::Cover, picture_.size(), QRectF(QPointF(), r.size()));
            scaled_ = picture_.copy(fit.source.toAlignedRect())
                          .scaled(r.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        p.save();
        p.setClipPath(clip);
        p.fillRect(r, QColor(0x1A, 0x10, 0x36));
        if (!scaled_.isNull())
            p.drawPixmap(r.topLeft(), scaled_);
        QLinearGradient shade(r.topLeft(), r.bottomLeft());
        shade.setColorAt(0.0, QColor(0, 0, 0, 0));
        // Hovering lightens the middle of the shade from alpha 70 to 30.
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
        // A dark copy 1.5 scaled pixels lower acts as a shadow under the white text.
        p.drawText(pill.translated(0, s.h(1.5)), Qt::AlignCenter, text());
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, text());
    }

private:
    QPixmap picture_;
    QPixmap scaled_;
    std::function<double()> opacity_;
};

// Entries are read once; cards_, entries_ and card object names share one index order.
GameSelection::GameSelection(QWidget *parent)
    : QWidget(parent), entries_(gameCardEntries()), logo_(loadAssetPixmap(QStringLiteral("assets/game2/tarvologo.png")))
{
    setObjectName(QStringLiteral("gameSelection"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    const auto opacity = [this] { return contentOpacity(); };

    chips_ = new ChipRow(this);
    user_ = new LobbyChip(ChipStyle::Glass, Icon::Person, chips_, opacity);
    user_->setObjectName(QStringLiteral("userChip"));
    // The user and balance chips ignore the mouse, so wheel events over them reach the ChipRow and
    // scroll it.
    user_->setAttribute(Qt::WA_TransparentForMouseEvents);
    balance_ = new LobbyChip(ChipStyle::Gold, Icon::Wallet, chips_, opacity);
    balance_->setObjectName(QStringLiteral("balanceChip"));
    balance_->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice_ = new LobbyChip(ChipStyle::Green, std::nullopt, chips_, opacity);
    notice_->setObjectName(QStringLiteral("noticeChip"));
    notice_->setCursor(Qt::PointingHandCursor);
    // Stays hidden until showDeposit finds a blinking deposit with a positive amount.
    notice_->hide();
    withdraw_ = new LobbyChip(ChipStyle::Red, Icon::Bank, chips_, opacity);
    withdraw_->setObjectName(QStringLiteral("withdrawChip"));
    withdraw_->setText(QStringLiteral("Withdraw"));
    withdraw_->setCursor(Qt::PointingHandCursor);
    refresh_ = new ImageButton(QStringLiteral("assets/refresh.png"), chips_);
    refresh_->setObjectName(QStringLiteral("refreshButton"));
    refresh_->setOpacitySource(opacity);
    close_ = new ImageButton(QStringLiteral("assets/game1/close.png"), this);
    close_->setObjectName(QStringLiteral("lobbyClose"));
    close_->setOpacitySource(opacity);

    // buildGameCard takes its index from cards_.size(), so cards must be appended one at a time in
    // entry order.
    for (const GameCardEntry &entry : entries_)
        cards_.push_back(buildGameCard(entry));

    message_ = new TransientMessage(this);

    // cycle_ drives contentOpacity and logoBox; each value change repaints the page.
    cycle_ = new PingPongDriver(std::chrono::milliseconds(kCycleMs), this);
    connect(cycle_, &PingPongDriver::valueChanged, this, [this] { update(); });
    blink_ = new PingPongDriver(std::chrono::milliseconds(kNoticeBlinkMs), this);
    // The notice fades as v rises: 1 − v goes from fully visible toward invisible and back.
    connect(blink_, &PingPongDriver::valueChanged, this, [this](double v) { notice_->setExtraOpacity(1.0 - v); });

    connect(notice_, &QAbstractButton::clicked, this, [this] { runDetached(approveAndRefresh()); });
    connect(withdraw_, &QAbstractButton::clicked, this, [this] { runDetached(handleWithdrawal()); });
    connect(refresh_, &QAbstractButton::clicked, this, [this] { runDetached(callWithdrawalApis()); });
    // Pops only when this page is on top, so a close click never pops a game screen pushed over
    // it.
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this); navigator && navigator->top() == this)
            navigator->pop();
    });

    AuthCubit &auth = lookup<AuthCubit>();
    user_->setText(auth.username.isEmpty() ? QStringLiteral("User") : auth.username);
    BalanceCubit &balance = lookup<BalanceCubit>();
    balance_->setText(tarvo::balanceText(balance.shownBalance()));
    // Chip widths depend on their text, so a balance change must also relayout.
    balance.listen(this, [this](const BalanceState &) {
        balance_->setText(tarvo::balanceText(lookup<BalanceCubit>().shownBalance()));
        relayout();
    });
    // Deposit changes arrive through showDeposit; the direct call applies the current state now.
    lookup<DepositBlinkingCubit>().listen(this, [this](const DepositBlinkingState &) { showDeposit(); });
    showDeposit();
}

GameSelection::~GameSelection() = default;

GameCard *GameSelection::buildGameCard(const GameCardEntry &entry)
{
    // The captured index is the card's position at creation, the same in cards_ and entries_.
    auto *card = new GameCard(entry, this, [this] { return contentOpacity(); });
    const int index = int(cards_.size());
    card->setObjectName(QStringLiteral("gameCard%1").arg(index + 1));
    connect(card, &QAbstractButton::clicked, this, [this, index] { openCard(index); });
    return card;
}

// at() throws for a bad index. A card without a factory does nothing, and each tap on a playable
// card pushes a newly made screen.
void GameSelection::openCard(int index)
{
    const GameCardEntry &entry = entries_.at(size_t(index));
    if (!entry.screen)
        return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(entry.screen());
}

// The text is always updated, even while the chip is hidden.
void GameSelection::showDeposit()
{
    const DepositBlinkingState &state = lookup<DepositBlinkingCubit>().state();
    const bool shown = state.isBlinking && state.amount > 0;
    notice_->setText(depositText(state.amount));
    notice_->setVisible(shown);
    if (shown) {
        blink_->repeat();
    } else {
        // Resetting the blink leaves the notice fully opaque for its next appearance.
        blink_->setValue(0.0);
        notice_->setExtraOpacity(1.0);
    }
    relayout();
}

void GameSelection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later shows, such as returning from a game, neither restart the feeds nor restart the cycle.
    if (startedUp_)
        return;
    startedUp_ = true;
    // startUp is queued behind the first frame.
    cycle_->repeat();
    // After the first frame.
    QTimer::singleShot(0, this, &GameSelection::startUp);
}

namespace {
// The live parts the game screens rely on: the game's winning numbers and its last results.
template <class G>
void startRoundFeeds()
{
    // A socket failure is logged and does not stop this game's results fetch or the other games'
    // feeds.
    try {
        lookup<WinningNumberCubit<G>>().initializeWinnerSocket();
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("GameSelection.initializeWinnerSocket"));
    }
    runDetached(lookup<Last10dataCubit<G>>().fetchLast10Results());
}
} // namespace

// Starts feeds for all four games in order, then the pending-deposit check and the parent-agent
// request, without waiting for any of them.
void GameSelection::startUp()
{
    startRoundFeeds<Game1>();
    startRoundFeeds<Game2>();
    startRoundFeeds<Game3>();
    startRoundFeeds<Game4>();
    runDetached(callWithdrawalApis());
    runDetached(hitBeforeWithdrawl());
}

QCoro::Task<> GameSelection::callWithdrawalApis()
{
    // Only registry containers are touched after the request, never this page; the root
    // and its registry may be gone by then.
    DepositBlinkingCubit &deposit = lookup<DepositBlinkingCubit>();
    // Checked after the request; deposit is used only while this weak_ptr has not expired.
    const std::weak_ptr<DepositBlinkingCubit> alive = Registry::current().weak<DepositBlinkingCubit>();
    try {
        const QJsonObject reply = (co_await DioClient::instance().get(kPendingPath)).toObject();
        if (alive.expired() || !succeeded(reply))
            co_return;
        const QJsonArray data = reply.value(QLatin1String("data")).toArray();
        if (data.isEmpty()) {
            deposit.clearDeposit();
            co_return;
        }
        // Only the first pending entry is used. {"amount":"25","transactionId":7} gives
        // updateDeposit("7", 25); an amount of zero or less clears the notice.
        const QJsonObject first = data.first().toObject();
        const double amount = decimalOrZero(first.value(QLatin1String("amount")));
        const QString transactionId = textForm(first.value(QLatin1String("transactionId")));
        if (amount > 0)
            deposit.updateDeposit(transactionId, amount);
        else
            deposit.clearDeposit();
    } catch (...) {
        // A failed request is logged and leaves the deposit state as it was.
        logException(std::current_exception(), QStringLiteral("GameSelection.callWithdrawalApis"));
    }
}

// Sends the request and discards its reply. Only HttpException is caught; other exceptions leave
// the coroutine.
QCoro::Task<> GameSelection::hitBeforeWithdrawl()
{
    try {
        co_await DioClient::instance().get(kParentAgentPath);
    } catch (const HttpException &) {
        // The reply and its failure are of no use here.
    }
}

QCoro::Task<> GameSelection::handleWithdrawal()
{
    // The page may be destroyed during the request; self is checked before any UI is touched.
    QPointer<GameSelection> self(this);
    std::optional<QString> role;
    QString failure;
    try {
        const QJsonObject reply = (co_await DioClient::instance().get(kParentAgentPath)).toObject();
        if (succeeded(reply)) {
            const QString text = textForm(reply.value(QLatin1String("data")).toObject().value(QLatin1String("role")));
            // A successful reply without a role opens the dialog for "Agent".
            role = text.isEmpty() ? QStringLiteral("Agent") : text;
        } else {
            // An unsuccessful reply shows kAgentFailed; an exception shows kAgentError.
            failure = kAgentFailed;
        }
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("GameSelection.handleWithdrawal"));
        failure = kAgentError;
    }
    if (!self)
        co_return;
    if (role)
        showWithdrawalDialog(*role);
    else
        showMessage(failure, TransientMessage::Tone::Neutral);
}

// Any open dialog is dismissed first, so at most one exists. The message layer is raised above the
// new dialog so messages stay visible over it.
void GameSelection::showWithdrawalDialog(const QString &role)
{
    if (dialog_)
        dismissModalOf(dialog_);
    dialog_ = WithdrawalDialog::open(role, this);
    message_->raise();
    connect(dialog_, &WithdrawalDialog::submitted, this, [this] { showMessage(kSubmitted, TransientMessage::Tone::Success); });
}

// Resolves true when the server accepts the withdrawal, false otherwise. On failure the server's
// non-empty message text is shown if present, else kRequestFailed; a thrown request shows
// kNetworkError, but only if the page still exists.
QCoro::Task<bool> GameSelection::submitWithdrawal(QString password, double amount)
{
    QPointer<GameSelection> self(this);
    AuthCubit &auth = lookup<AuthCubit>();
    const std::weak_ptr<AuthCubit> alive = Registry::current().weak<AuthCubit>();
    QString failure;
    try {
        const QJsonObject reply =
            (co_await DioClient::instance().post(kWithdrawalPath, withdrawalBody(amount, password))).toObject();
        if (succeeded(reply)) {
            // After success the saved credentials are re-authenticated silently, but only while
            // the AuthCubit's registry entry is alive.
            if (!alive.expired() && auth.hasCredentials())
                co_await auth.authenticate(auth.username, auth.password, AuthenticateFlags{.silent = true});
            co_return true;
        }
        const QJsonValue message = reply.value(QLatin1String("message"));
        failure = message.isString() && !message.toString().isEmpty() ? message.toString() : kRequestFailed;
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("GameSelection.submitWithdrawal"));
        failure = kNetworkError;
    }
    if (self)
        self->showMessage(failure, TransientMessage::Tone::Error);
    co_return false;
}

QCoro::Task<> GameSelection::approveAndRefresh()
{
    DepositBlinkingCubit &deposit = lookup<DepositBlinkingCubit>();
    AuthCubit &auth = lookup<AuthCubit>();
    const std::weak_ptr<AuthCubit> alive = Registry::current().weak<AuthCubit>();
    // The transaction id is read before the request, so a deposit arriving meanwhile does not
    // change which one is approved.
    const QString transactionId = deposit.state().transactionId;
    try {
        const QJsonObject reply =
            (co_await DioClient::instance().post(kApprovePath + transactionId, approvalBody())).toObject();
        // A reply after the registry entry expired, or an unsuccessful reply, leaves the deposit
        // notice shown.
        if (alive.expired() || !succeeded(reply))
            co_return;
        deposit.clearDeposit();
        if (auth.hasCredentials())
            co_await auth.authenticate(auth.username, auth.password, AuthenticateFlags{.silent = true});
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("GameSelection.approveAndRefresh"));
    }
}

void GameSelection::showMessage(const QString &text, TransientMessage::Tone tone) { message_->show(text, tone); }

QString GameSelection::userText() const { return user_->text(); }
QString GameSelection::balanceText() const { return balance_->text(); }
// Empty while the notice is hidden, whatever text it holds.
QString GameSelection::noticeText() const { return notice_->isVisible() ? notice_->text() : QString(); }
double GameSelection::noticeOpacity() const { return notice_->extraOpacity(); }
QString GameSelection::cardLabel(int index) const { return cards_.at(size_t(index))->text(); }
QAbstractButton *GameSelection::card(int index) const { return cards_.at(size_t(index)); }
QAbstractButton *GameSelection::withdrawButton() const { return withdraw_; }
QAbstractButton *GameSelection::noticeChip() const { return notice_; }
QAbstractButton *GameSelection::refreshButton() const { return refresh_; }
QAbstractButton *GameSelection::closeButton() const { return close_; }

// Cycle value 0 gives full opacity and 1 gives half, e.g. 0.4 gives 0.8.
double GameSelection::contentOpacity() const { return 1.0 - 0.5 * cycle_->value(); }

void GameSelection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// All sizes are scaled units. At unit scale, a 1920×1080 page gives pad 16 and gridTop 14 + 42 +
// 28 = 84. Card side is (1888 − 48) / 4 = 460, below the height limit of 1080 − 84 − 16 = 980. The
// row is 1888 wide starting at x 16, and rowTop is 84 + (980 − 460) / 2 = 344.
void GameSelection::relayout()
{
    const Scale s = Scale::of(this);
    const int pad = int(s.h(16));
    const int barHeight = int(s.h(42));
    const int top = int(s.h(14));

    close_->setImageSide(s.h(25));
    close_->move(width() - pad - close_->width(), top + (barHeight - close_->height()) / 2);
    for (LobbyChip *chip : {user_, balance_, notice_, withdraw_})
        chip->setFixedSize(chip->preferredWidth(s), barHeight);
    refresh_->setImageSide(s.h(22));
    // The chip row ends 12 scaled units left of the close button and never gets a negative width.
    chips_->setGeometry(pad, top, qMax(0, close_->x() - pad - int(s.h(12))), barHeight);
    chips_->setItems({user_, balance_, notice_, withdraw_, refresh_}, int(s.h(10)));

    const int gap = int(s.h(16));
    const int gridTop = top + barHeight + int(s.h(28));
    const int available = width() - 2 * pad;
    int side = (available - 3 * gap) / 4;
    side = qMax(0, qMin(side, height() - gridTop - pad));
    const int rowWidth = 4 * side + 3 * gap;
    const int left = (width() - rowWidth) / 2;
    const int rowTop = gridTop + qMax(0, (height() - gridTop - pad - side) / 2);
    // Cards wrap every four, so a fifth entry would start a second row below the first.
    for (size_t i = 0; i < cards_.size(); ++i)
        cards_[i]->setGeometry(left + int(i % 4) * (side + gap), rowTop + int(i / 4) * (side + gap), side, side);

    message_->relayout();
}

QRectF GameSelection::logoBox() const
{
    // Uses the session's screen size when known, else the page's own size.
    const double sw = session().screenWidth > 0 ? session().screenWidth : width();
    const double sh = session().screenHeight > 0 ? session().screenHeight : height();
    const QSizeF box(0.64 * sw, 0.64 * sh);
    // Top centre → centre right → bottom centre → centre left → top centre, four equal legs;
    // the progress along the path eases in and out over each pass.
    static const QPointF path[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const double t = cycle_->value();
    const double along = QEasingCurve(QEasingCurve::InOutSine).valueForProgress(t) * 4.0;
    // Clamping to leg 3 keeps along = 4 on the last leg with f = 1, ending exactly at path[4].
    const int leg = qMin(3, int(along));
    const double f = along - leg;
    // At t = 0.5 the eased progress is 0.5, so along is 2, leg 2, f 0. align is (0, 1), bottom
    // centre, and scale is 1.1 + 0.1·sin(π/2) = 1.2.
    const QPointF align = path[leg] + (path[leg + 1] - path[leg]) * f;
    const double scale = 1.1 + 0.1 * std::sin(M_PI * t);
    // Maps each alignment coordinate from −1..1 to a centre keeping the unscaled box inside the
    // page. With width 1000 and box width 640, x 0 gives 180 + 320 = 500.
    const QPointF centre((width() - box.width()) * (align.x() + 1) / 2 + box.width() / 2,
                         (height() - box.height()) * (align.y() + 1) / 2 + box.height() / 2);
    // The 1.1–1.2 scale is applied after centring, so the logo can extend past the page edges.
    const QSizeF scaled = box * scale;
    return QRectF(centre - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

// WA_OpaquePaintEvent is set, so the gradient fill must cover the whole rect before anything else
// is drawn.
void GameSelection::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient bg(QPointF(0, 0), QPointF(0, height()));
    bg.setColorAt(0, kBackgroundTop);
    bg.setColorAt(1, kBackgroundBottom);
    p.fillRect(rect(), bg);
    // A faint violet glow centred at 55 % of the height, its radius 60 % of the width.
    QRadialGradient glow(QPointF(width() / 2.0, height() * 0.55), 0.6 * width());
    glow.setColorAt(0, QColor(0x61, 0x20, 0xEE, 70));
    glow.setColorAt(1, QColor(0x61, 0x20, 0xEE, 0));
    p.fillRect(rect(), glow);
    if (!logo_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(0.38); // decoration behind the cards, never competing with them
        const QRectF box = logoBox();
        const FittedRects fit = fitImage(ImageFit::Contain, logo_.size(), box);
        // The logo is fitted inside the moving box with its aspect ratio kept.
        p.drawPixmap(fit.target, logo_, fit.source);
    }
}

} // namespace tarvo
