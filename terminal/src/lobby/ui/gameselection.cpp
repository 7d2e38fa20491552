/*
 * Builds the lobby page: a scrolling chip row, a close button, the game cards in one row and a
 * message bar, over a cached gradient background and a travelling logo. Store listeners fill the
 * balance and deposit chips; clicks start coroutines that hand the work to LobbyFlows. Each clock
 * tick runs frame(), which samples one phase, invalidates the logo's old and new footprints,
 * drives the notice's blink and repaints chips and cards only when the committed content alpha
 * moves. Network start-up runs once, after the first show.
 */
#include "lobby/ui/gameselection.h"

#include "account/authcubit.h"
#include "account/balancecubit.h"
#include "account/depositblinkingcubit.h"
#include "core/assets.h"
#include "core/detached.h"
#include "core/registry.h"
#include "core/session.h"
#include "lobby/lobbyflows.h"
#include "lobby/lobbyformat.h"
#include "lobby/ui/chiprow.h"
#include "lobby/ui/gamecard.h"
#include "lobby/ui/lobbychip.h"
#include "lobby/ui/withdrawaldialog.h"
#include "widgets/blinkingimage.h"
#include "widgets/imagefit.h"
#include "widgets/modallayer.h"
#include "widgets/navigator.h"
#include "widgets/scale.h"

#include <QEasingCurve>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace tarvo {

namespace {

const QColor kBackgroundTop(0x14, 0x08, 0x2E);
const QColor kBackgroundBottom(0x04, 0x03, 0x0C);
constexpr double kLogoOpacity = 0.38; // decoration behind the cards, never competing with them
constexpr int kFadeStep = 2;          // in 1/255: a step the eye does not see

// 0 .. 1 .. 0: a value running forth in `period` and back in `period`.
double pingPong(qint64 ms, int period)
{
    // With a period of 6000, 9000 ms gives 9000 / 6000 = 1.5, folded back to 0.5; 12000 ms wraps
    // to 0.
    const double phase = double(ms % (2 * qint64(period))) / period;
    return phase <= 1.0 ? phase : 2.0 - phase;
}

void paintBackground(QPainter &p, const QSize &size)
{
    const QRectF r(QPointF(), size);
    QLinearGradient bg(QPointF(0, 0), QPointF(0, size.height()));
    bg.setColorAt(0, kBackgroundTop);
    bg.setColorAt(1, kBackgroundBottom);
    p.fillRect(r, bg);
    // A violet glow centred a little below the middle, reaching 60 % of the width and fading out.
    QRadialGradient glow(QPointF(size.width() / 2.0, size.height() * 0.55), 0.6 * size.width());
    glow.setColorAt(0, QColor(0x61, 0x20, 0xEE, 70));
    glow.setColorAt(1, QColor(0x61, 0x20, 0xEE, 0));
    p.fillRect(r, glow);
}

} // namespace

GameSelection::GameSelection(QWidget *parent)
    : QWidget(parent), entries_(gameCardEntries()), clock_(new FrameClock(this)),
      background_(&paintBackground, LayerCache::Fill::Opaque),
      logo_(QImage(assetPath(QStringLiteral("assets/game2/tarvologo.png"))), kLogoOpacity)
{
    setObjectName(QStringLiteral("gameSelection"));
    // The page paints every pixel with its opaque background, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every chip, button and card reads this one opacity, so all of them fade together.
    const auto opacity = [this] { return contentOpacity(); };

    chips_ = new ChipRow(this);
    user_ = new LobbyChip(ChipStyle::Glass, Icon::Person, chips_, opacity);
    user_->setObjectName(QStringLiteral("userChip"));
    // The user and balance chips only display; clicks on them fall through.
    user_->setAttribute(Qt::WA_TransparentForMouseEvents);
    balance_ = new LobbyChip(ChipStyle::Gold, Icon::Wallet, chips_, opacity);
    balance_->setObjectName(QStringLiteral("balanceChip"));
    balance_->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice_ = new LobbyChip(ChipStyle::Green, std::nullopt, chips_, opacity);
    notice_->setObjectName(QStringLiteral("noticeChip"));
    notice_->setCursor(Qt::PointingHandCursor);
    notice_->hide();
    withdraw_ = new LobbyChip(ChipStyle::Red, Icon::Bank, chips_, opacity);
    withdraw_->setObjectName(QStringLiteral("withdrawChip"));
    withdraw_->setText(QStringLiteral("Withdraw"));
    withdraw_->setCursor(Qt::PointingHandCursor);
    // Refresh sits in the scrolling row; close is a child of the page so it stays at the right.
    refresh_ = new ImageButton(QStringLiteral("assets/refresh.png"), chips_);
    refresh_->setObjectName(QStringLiteral("refreshButton"));
    refresh_->setOpacitySource(opacity);
    close_ = new ImageButton(QStringLiteral("assets/game1/close.png"), this);
    close_->setObjectName(QStringLiteral("lobbyClose"));
    close_->setOpacitySource(opacity);

    // buildGameCard reads cards_.size() for the index, so each card must be pushed before the next
    // is built.
    for (const GameCardEntry &entry : entries_)
        cards_.push_back(buildGameCard(entry));

    message_ = new TransientMessage(this);

    clock_->setFrameRate(kFps);
    clock_->watch(this);
    connect(clock_, &FrameClock::tick, this, &GameSelection::frame);

    connect(notice_, &QAbstractButton::clicked, this, [this] { runDetached(approveAndRefresh()); });
    connect(withdraw_, &QAbstractButton::clicked, this, [this] { runDetached(handleWithdrawal()); });
    connect(refresh_, &QAbstractButton::clicked, this, [this] { runDetached(callWithdrawalApis()); });
    // Pops only when this page is the navigator's top, so it never removes another screen.
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this); navigator && navigator->top() == this)
            navigator->pop();
    });

    AuthCubit &auth = lookup<AuthCubit>();
    user_->setText(auth.username.isEmpty() ? QStringLiteral("User") : auth.username);
    BalanceCubit &balance = lookup<BalanceCubit>();
    balance_->setText(tarvo::balanceText(balance.shownBalance()));
    // A new balance changes the chip's text and so its preferred width, hence the relayout.
    balance.listen(this, [this](const BalanceState &) {
        balance_->setText(tarvo::balanceText(lookup<BalanceCubit>().shownBalance()));
        relayout();
    });
    lookup<DepositBlinkingCubit>().listen(this, [this](const DepositBlinkingState &) { showDeposit(); });
    showDeposit();
}

GameSelection::~GameSelection() = default;

GameCard *GameSelection::buildGameCard(const GameCardEntry &entry)
{
    auto *card = new GameCard(entry, this, [this] { return contentOpacity(); });
    const int index = int(cards_.size());
    card->setObjectName(QStringLiteral("gameCard%1").arg(index + 1));
    connect(card, &QAbstractButton::clicked, this, [this, index] { openCard(index); });
    return card;
}

void GameSelection::openCard(int index)
{
    const GameCardEntry &entry = entries_.at(size_t(index));
    if (!entry.screen)
        return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(entry.screen);
}

void GameSelection::showDeposit()
{
    const DepositBlinkingState &state = lookup<DepositBlinkingCubit>().state();
    // The notice shows only while blinking with a positive amount; its text is set even when
    // hidden.
    const bool shown = state.isBlinking && state.amount > 0;
    notice_->setText(depositText(state.amount));
    notice_->setVisible(shown);
    // The blink phase starts when the notice first appears, and later states while it shows keep
    // that phase; hiding restores full opacity so the chip is never left half faded.
    if (shown && !blinking_) {
        blinking_ = true;
        blinkStartMs_ = clock_->elapsedMs();
    } else if (!shown) {
        blinking_ = false;
        notice_->setExtraOpacity(1.0);
    }
    relayout();
}

void GameSelection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later shows, such as coming back from a game, neither restart the clock nor repeat start-up.
    if (startedUp_)
        return;
    startedUp_ = true;
    clock_->start();
    // After the first frame.
    QTimer::singleShot(0, this, &GameSelection::startUp);
}

// Covered by a game: the logo's levels are not kept meanwhile (the layer cache frees the
// full-window layer of a covered page itself).
void GameSelection::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Spontaneous hides come from the window system, such as minimising; only hides the
    // application causes release the logo.
    if (!event->spontaneous())
        logo_.release();
}

void GameSelection::startUp()
{
    LobbyFlows::startRoundFeeds();
    runDetached(callWithdrawalApis());
    runDetached(hitBeforeWithdrawl());
}

QCoro::Task<> GameSelection::callWithdrawalApis() { return LobbyFlows::callWithdrawalApis(); }

QCoro::Task<> GameSelection::hitBeforeWithdrawl() { return LobbyFlows::hitBeforeWithdrawl(); }

QCoro::Task<> GameSelection::handleWithdrawal()
{
    QPointer<GameSelection> self(this);
    const LobbyFlows::AgentLookup agent = co_await LobbyFlows::lookupParentAgent();
    // The page can be destroyed while the lookup runs; the QPointer turns that into an early
    // return.
    if (!self)
        co_return;
    if (agent.role)
        showWithdrawalDialog(*agent.role);
    else
        showMessage(agent.failure, TransientMessage::Tone::Neutral);
}

void GameSelection::showWithdrawalDialog(const QString &role)
{
    if (dialog_)
        dismissModalOf(dialog_);
    dialog_ = WithdrawalDialog::open(role, this);
    message_->raise();
    connect(dialog_, &WithdrawalDialog::submitted, this, [this] { showMessage(kSubmitted, TransientMessage::Tone::Success); });
}

QCoro::Task<LobbyFlows::WithdrawalResult::Outcome> GameSelection::submitWithdrawal(QString password, double amount)
{
    using Outcome = LobbyFlows::WithdrawalResult::Outcome;
    QPointer<GameSelection> self(this);
    QCoro::Task<LobbyFlows::WithdrawalResult> request = LobbyFlows::requestWithdrawal(std::move(password), amount);
    // The outcome is returned even when the page is gone; only showing the message needs the page.
    const LobbyFlows::WithdrawalResult result = co_await std::move(request);
    // An unknown outcome is not a refusal: it reads neutral, and the balance shown is fresh.
    if (self && result.outcome != Outcome::Accepted)
        self->showMessage(result.failure, result.outcome == Outcome::Refused ? TransientMessage::Tone::Error
                                                                             : TransientMessage::Tone::Neutral);
    co_return result.outcome;
}

QCoro::Task<> GameSelection::approveAndRefresh() { return LobbyFlows::approveAndRefresh(); }

void GameSelection::showMessage(const QString &text, TransientMessage::Tone tone) { message_->show(text, tone); }

QString GameSelection::userText() const { return user_->text(); }
QString GameSelection::balanceText() const { return balance_->text(); }
QString GameSelection::noticeText() const { return notice_->isVisible() ? notice_->text() : QString(); }
double GameSelection::noticeOpacity() const { return notice_->extraOpacity(); }
QString GameSelection::cardLabel(int index) const { return cards_.at(size_t(index))->text(); }
QAbstractButton *GameSelection::card(int index) const { return cards_.at(size_t(index)); }
QAbstractButton *GameSelection::withdrawButton() const { return withdraw_; }
QAbstractButton *GameSelection::noticeChip() const { return notice_; }
QAbstractButton *GameSelection::refreshButton() const { return refresh_; }
QAbstractButton *GameSelection::closeButton() const { return close_; }

// Reads phaseMs_, fixed at the last frame, so every part drawn in one frame uses the same phase.
double GameSelection::cycleValue() const { return pingPong(phaseMs_, kCycleMs); }
double GameSelection::contentOpacity() const { return contentAlpha_ / 255.0; }

void GameSelection::frame()
{
    phaseMs_ = clock_->elapsedMs();
    // Repaints the union of the new and previous footprints so the old position is erased; an
    // unmoved logo costs nothing.
    if (const QRectF logo = logoTarget(); logo != logoDrawn_) {
        const QRegion footprint = logo_.footprint(logo, devicePixelRatioF());
        update(footprint + logoFootprint_);
        logoDrawn_ = logo;
        logoFootprint_ = footprint;
    }
    // With kNoticeBlinkMs 500, 250 ms into the blink gives opacity 0.5, and at 500 ms the chip is
    // invisible.
    if (blinking_)
        notice_->setExtraOpacity(1.0 - pingPong(phaseMs_ - blinkStartMs_, kNoticeBlinkMs));
    // The bar and the cards are drawn again only when their opacity has moved by kFadeStep (or
    // reached an end); every part of them draws the same committed opacity, so a repaint of the
    // logo's rectangle over a card leaves no seam.
    const int alpha = qRound((1.0 - 0.5 * cycleValue()) * 255);
    // Alpha runs from 255 at cycle 0 to 128 at cycle 1 (127.5 rounded); a move of 1, say 200 to
    // 201, is skipped, but either end is committed at once so a pass lands exactly on it.
    if (qAbs(alpha - contentAlpha_) < kFadeStep && alpha != 255 && alpha != 128)
        return;
    if (alpha == contentAlpha_)
        return;
    contentAlpha_ = alpha;
    // Invalidates the chip row, the close button and every card, the parts drawn at the content
    // opacity.
    QRegion content = QRegion(chips_->geometry()) + close_->geometry();
    for (const GameCard *card : cards_)
        content += card->geometry();
    update(content);
}

void GameSelection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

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
    // The row ends 12 scaled units before the close button and never gets a negative width.
    chips_->setGeometry(pad, top, qMax(0, close_->x() - pad - int(s.h(12))), barHeight);
    chips_->setItems({user_, balance_, notice_, withdraw_, refresh_}, int(s.h(10)));

    const int gap = int(s.h(16));
    const int gridTop = top + barHeight + int(s.h(28));
    const int available = width() - 2 * pad;
    // Four equal squares across the padded width, capped by the height left below the bar: a width
    // of 1280 with pad and gap of 16 gives (1248 - 48) / 4 = 300.
    int side = (available - 3 * gap) / 4;
    side = qMax(0, qMin(side, height() - gridTop - pad));
    const int rowWidth = 4 * side + 3 * gap;
    const int left = (width() - rowWidth) / 2;
    const int rowTop = gridTop + qMax(0, (height() - gridTop - pad - side) / 2);
    // i % 4 and i / 4 would put a fifth card on a second row.
    for (size_t i = 0; i < cards_.size(); ++i)
        cards_[i]->setGeometry(left + int(i % 4) * (side + gap), rowTop + int(i / 4) * (side + gap), side, side);

    message_->relayout();
}

QRectF GameSelection::logoBox() const
{
    // A positive session screen size takes precedence over the widget's; the box is 64 % of each
    // side.
    const double sw = session().screenWidth > 0 ? session().screenWidth : width();
    const double sh = session().screenHeight > 0 ? session().screenHeight : height();
    const QSizeF box(0.64 * sw, 0.64 * sh);
    // Top centre → centre right → bottom centre → centre left → top centre, four equal legs;
    // the progress along the path eases in and out over each pass.
    static const QPointF path[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const double t = cycleValue();
    const double along = QEasingCurve(QEasingCurve::InOutSine).valueForProgress(t) * 4.0;
    // qMin(3) keeps leg at 3 when along reaches 4 at t = 1, so path[leg + 1] stays in bounds.
    const int leg = qMin(3, int(along));
    // The fraction places the point on its leg: along 2.5 gives leg 2, halfway from (0, 1) to (-1,
    // 0), so (-0.5, 0.5).
    const double f = along - leg;
    const QPointF align = path[leg] + (path[leg + 1] - path[leg]) * f;
    // The scale grows from 1.1 at the ends of a pass to 1.2 halfway.
    const double scale = 1.1 + 0.1 * std::sin(M_PI * t);
    // An alignment of -1 puts the unscaled box flush left or top, +1 flush right or bottom, 0
    // centred.
    const QPointF centre((width() - box.width()) * (align.x() + 1) / 2 + box.width() / 2,
                         (height() - box.height()) * (align.y() + 1) / 2 + box.height() / 2);
    const QSizeF scaled = box * scale;
    return QRectF(centre - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

QRectF GameSelection::logoTarget() const
{
    // No logo image gives an empty rect; otherwise Contain fits the image inside the box keeping
    // its aspect.
    if (logo_.isNull())
        return {};
    return fitImage(ImageFit::Contain, logo_.size(), logoBox()).target;
}

void GameSelection::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // Background first, then the logo, each limited to the event region; chips and cards are child
    // widgets painted over them.
    background_.draw(p, this, event->region());
    logo_.draw(p, logoTarget(), event->region(), devicePixelRatioF());
}

} // namespace tarvo
