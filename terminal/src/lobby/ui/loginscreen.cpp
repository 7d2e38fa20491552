#include "lobby/ui/loginscreen.h"

#include "widgets/navigator.h"
#include "core/detached.h"
#include "core/platform.h"
#include "core/registry.h"
#include "core/session.h"
#include "account/authcubit.h"
#include "lobby/ui/controls.h"
#include "lobby/ui/gameselection.h"
#include "widgets/icons.h"
#include "widgets/textfield.h"
#include "widgets/bordershinepainter.h"
#include "widgets/fonts.h"
#include "widgets/footprint.h"
#include "widgets/meshpainter.h"
#include "widgets/scale.h"

#include <QHash>
#include <QPaintEngine>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <cstring>
#include <QLabel>
#include <QShowEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tarvo {

namespace {
const QColor kBackground(0x07, 0x06, 0x14);
const QColor kAccent(0x61, 0x20, 0xEE);
const QColor kAccentLight(0x00, 0xC2, 0xFF);
const QColor kFailure(0xFF, 0x52, 0x52);

// Drawn over the glows: darkens the edges.
void paintVignette(QPainter &p, const QSize &size)
{
    const QRectF r(QPointF(), size);
    QRadialGradient vignette(r.center(), 0.75 * qMax(size.width(), size.height()));
    vignette.setColorAt(0.0, QColor(0, 0, 0, 0));
    vignette.setColorAt(0.55, QColor(0, 0, 0, 40));
    vignette.setColorAt(1.0, QColor(0, 0, 0, 215));
    p.fillRect(r, vignette);
}

QFuture<QImage> &vignetteBeside()
{
    static QFuture<QImage> prepared;
    return prepared;
}

// Where a glow shows anything (logical coordinates): a disc, not its square picture; in tall
// bands, since every rectangle of a frame's region costs five draw calls. Taken from the picture
// the ground is composed with, `scale` logical pixels to one of its pixels.
constexpr int kGlowBandRows = 24; // of the composed ground: 48 logical rows at 1920 x 1080
QRegion glowFootprint(const MeshPainter::Glow &glow, double scale)
{
    const QImage image = MeshPainter::glowImage(glow.radius, glow.colour, scale);
    static QHash<qint64, RowExtents> rows; // per picture, UI thread only
    auto it = rows.constFind(image.cacheKey());
    if (it == rows.constEnd())
        it = rows.insert(image.cacheKey(), rowExtents(image));
    const QPointF half(image.width() / 2.0, image.height() / 2.0);
    const QRegion composed = bandFootprint(*it, QRectF(glow.centre * scale - half, QSizeF(image.size())), image.width(), kGlowBandRows);
    std::vector<QRect> logical;
    logical.reserve(size_t(composed.rectCount()));
    for (const QRect &r : composed)
        logical.push_back(QRectF(QPointF(r.topLeft()) / scale, QSizeF(r.size()) / scale).toAlignedRect());
    QRegion region;
    region.setRects(logical.data(), int(logical.size()));
    return region;
}

// Draws `ground` (`scale` of its pixels to a logical one) over the widget under `region`. Into
// a software image at one device pixel per logical one (a window's backing store, a grab) each
// ground pixel is written straight to two by two, for a fraction of a scaled blit's cost; else
// through Qt's unfiltered scaled blit. Both sample the same ground pixel for a part as for the whole.
void drawDoubled(QPainter &p, const QImage &ground, const QRegion &region, double scale)
{
    QPaintDevice *device = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    const QTransform &toDevice = p.deviceTransform();
    auto *image = device && device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
    if (image && scale == 0.5 && toDevice.type() <= QTransform::TxTranslate && image->devicePixelRatio() == 1 &&
        (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32_Premultiplied)) {
        const QPoint offset(qRound(toDevice.dx()), qRound(toDevice.dy()));
        const QRect bounds = image->rect() & QRect(offset, ground.size() * 2);
        for (const QRect &r : region) {
            const QRect d = r.translated(offset) & bounds;
            for (int y = d.top(); y <= d.bottom(); ++y) {
                // The painter's own pixels: written as its engine writes them, without a detach.
                auto *to = reinterpret_cast<QRgb *>(const_cast<uchar *>(image->constScanLine(y)));
                if (y > d.top() && ((y - offset.y()) & 1)) { // the row above, again
                    std::memcpy(to + d.left(), image->constScanLine(y - 1) + 4 * d.left(), 4 * size_t(d.width()));
                    continue;
                }
                const auto *from = reinterpret_cast<const QRgb *>(ground.constScanLine((y - offset.y()) >> 1));
                int x = d.left();
                if ((x - offset.x()) & 1) {
                    to[x] = from[(x - offset.x()) >> 1];
                    ++x;
                }
                for (; x < d.right(); x += 2)
                    to[x] = to[x + 1] = from[(x - offset.x()) >> 1];
                if (x == d.right())
                    to[x] = from[(x - offset.x()) >> 1];
            }
        }
        return;
    }
    const QRectF target(QPointF(), QSizeF(ground.size()) / scale);
    p.save();
    for (const QRect &r : region) {
        p.setClipRect(r);
        p.drawImage(target, ground, QRectF(ground.rect()));
    }
    p.restore();
}

// Beyond the spark point: the glow disc (radius 20) with its antialiased rim.
constexpr double kSparkReach = BorderShinePainter::kGlowRadius + 2;

const TextField::Look kFieldLook{
    .fontSize = 16,
    .radius = 14,
    .iconLeft = 16,
    .iconSide = 20,
    .textLeft = 48,
    .textLeftBare = 48,
    .textRight = 14,
    .fill = QColor(8, 6, 24, 150),
    .disabledFill = QColor(8, 6, 24, 150),
    .border = QColor(255, 255, 255, 40),
    .focusBorder = kAccentLight,
    .icon = QColor(255, 255, 255, 170),
    .focusIcon = kAccentLight,
    .editStyleSheet = QStringLiteral("QLineEdit { background: transparent; color: white; border: none;"
                                     " selection-background-color: #6120EE; }"),
};
} // namespace

// The translucent rounded panel holding the form, drawn once: its gradient sits under every
// glow frame that crosses the card.
class LoginCard : public QWidget {
public:
    explicit LoginCard(QWidget *parent) : QWidget(parent), look_(&paintLook) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        look_.draw(p, this, event->region());
    }

private:
    static void paintLook(QPainter &p, const QSize &size)
    {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(QPointF(), size).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = BorderShinePainter::kCornerRadius;
        QLinearGradient fill(r.topLeft(), r.bottomRight());
        fill.setColorAt(0, QColor(255, 255, 255, 34));
        fill.setColorAt(1, QColor(255, 255, 255, 12));
        p.setBrush(fill);
        p.setPen(QPen(QColor(255, 255, 255, 50), 1));
        p.drawRoundedRect(r, radius, radius);
    }

    LayerCache look_;
};

// The spark running around the card; it takes no input and repaints only where it was and is.
class ShineOverlay : public QWidget {
public:
    explicit ShineOverlay(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setProgress(double progress)
    {
        progress_ = progress;
        spark_.moveTo(this, sparkBox(QRectF(rect()), progress_));
    }
    static QRect sparkBox(const QRectF &box, double progress)
    {
        const std::optional<QPointF> point = BorderShinePainter(progress).sparkPoint(box);
        if (!point)
            return {};
        return QRectF(*point - QPointF(kSparkReach, kSparkReach), QSizeF(2 * kSparkReach, 2 * kSparkReach)).toAlignedRect();
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        spark_.forget();
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        BorderShinePainter(progress_).paint(p, QRectF(rect()));
    }

private:
    double progress_ = 0.0;
    MovingRect spark_;
};

// Full-width "SIGN IN" with an arrow, or a small spinner while a sign-in is under way. Its face
// is a cached picture: the glows under the card repaint it every frame.
class SignInButton : public BusyButton {
public:
    explicit SignInButton(QWidget *parent)
        : BusyButton(QStringLiteral("SIGN IN"), parent), face_([this](QPainter &p, const QSize &size) { paintFace(p, size); })
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        face_.setKey(qHashMulti(0, isDown(), isBusy(), text(), window()->width(), window()->height()));
        QPainter p(this);
        face_.draw(p, this, event->region());
        if (isBusy()) {
            p.setRenderHint(QPainter::Antialiasing);
            paintSpinner(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Scale::of(this).h(24));
        }
    }

private:
    void paintFace(QPainter &p, const QSize &size) const
    {
        p.setRenderHint(QPainter::Antialiasing);
        const Scale s = Scale::of(this);
        const QRectF r = QRectF(QPointF(), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient fill(r.topLeft(), r.topRight());
        fill.setColorAt(0, isDown() ? kAccent.darker(120) : kAccent);
        fill.setColorAt(1, isDown() ? kAccentLight.darker(120) : kAccentLight);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, s.h(16), s.h(16));
        QLinearGradient gloss(r.topLeft(), r.bottomLeft());
        gloss.setColorAt(0, QColor(255, 255, 255, 60));
        gloss.setColorAt(0.5, QColor(255, 255, 255, 0));
        p.setBrush(gloss);
        p.drawRoundedRect(r, s.h(16), s.h(16));
        if (isBusy())
            return;
        const QFont font = assetFont(kFontSagona, s.h(17), QFont::Bold);
        QFont spaced = font;
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, s.h(2));
        const double textWidth = QFontMetricsF(spaced).horizontalAdvance(text());
        const double iconSide = s.h(22), gap = s.h(10);
        const double left = r.center().x() - (textWidth + gap + iconSide) / 2;
        p.setFont(spaced);
        p.setPen(Qt::white);
        p.drawText(QRectF(left, r.top(), textWidth + 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        paintIcon(p, Icon::ArrowForward, QRectF(left + textWidth + gap, r.center().y() - iconSide / 2, iconSide, iconSide),
                  Qt::white);
    }

    LayerCache face_;
};

LoginScreen::LoginScreen(QWidget *parent)
    : QWidget(parent), auth_(lookup<AuthCubit>()), clock_(new FrameClock(this)), vignette_(&paintVignette)
{
    setObjectName(QStringLiteral("loginScreen"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    MeshPainter::prepare();

    card_ = new LoginCard(this);
    buildTextField();
    buildSignInButton();
    failure_ = new QLabel(card_);
    failure_->setObjectName(QStringLiteral("loginFailure"));
    failure_->setTextFormat(Qt::PlainText); // it may show the server's message
    failure_->setAlignment(Qt::AlignCenter);
    failure_->setWordWrap(true);
    failure_->setStyleSheet(QStringLiteral("color: #FF5252;"));
    failure_->hide();

    auto *layout = new QVBoxLayout(card_);
    auto label = [this](const QString &text) {
        auto *l = new QLabel(text, card_);
        l->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.78);"));
        return l;
    };
    layout->addWidget(label(QStringLiteral("Username")));
    layout->addWidget(user_);
    layout->addSpacing(1);
    layout->addWidget(label(QStringLiteral("Password")));
    layout->addWidget(password_);
    layout->addSpacing(1);
    layout->addWidget(signInButton_);
    layout->addWidget(failure_);

    shine_ = new ShineOverlay(card_);
    shine_->raise();

    close_ = new ImageButton(QStringLiteral("assets/game2/close.png"), this);
    close_->setObjectName(QStringLiteral("loginClose"));
    connect(close_, &QAbstractButton::clicked, this, &LoginScreen::closeApp);

    clock_->watch(this);
    connect(clock_, &FrameClock::tick, this, &LoginScreen::frame);

    auth_.listen(this, [this](const AuthState &state) {
        static_cast<SignInButton *>(signInButton_)->setBusy(std::holds_alternative<AuthLoading>(state));
        if (const auto *failure = std::get_if<AuthFailure>(&state)) {
            failure_->setText(failure->message);
            failure_->show();
        } else {
            failure_->clear();
            failure_->hide();
        }
        relayout();
        if (std::holds_alternative<AuthSuccess>(state)) {
            if (Navigator *navigator = Navigator::of(this))
                navigator->push(new GameSelection);
        }
    });
}

LoginScreen::~LoginScreen() = default;

void LoginScreen::buildTextField()
{
    user_ = new TextField(kFieldLook, Icon::Person, QStringLiteral("TA"), card_);
    user_->setObjectName(QStringLiteral("userField"));
    user_->edit()->setObjectName(QStringLiteral("userInput"));
    user_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    user_->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), user_->edit()));

    password_ = new TextField(kFieldLook, Icon::Lock, QString(), card_);
    password_->setObjectName(QStringLiteral("passwordField"));
    password_->edit()->setObjectName(QStringLiteral("passwordInput"));
    password_->edit()->setEchoMode(QLineEdit::Password);
    password_->edit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    connect(password_->edit(), &QLineEdit::returnPressed, this, &LoginScreen::signIn);
}

void LoginScreen::buildSignInButton()
{
    signInButton_ = new SignInButton(card_);
    signInButton_->setObjectName(QStringLiteral("signInButton"));
    connect(signInButton_, &QAbstractButton::clicked, this, &LoginScreen::signIn);
}

void LoginScreen::signIn()
{
    // No validators: every press signs in, also with empty fields.
    runDetached(auth_.authenticate(QStringLiteral("TA") + user_->edit()->text(), password_->edit()->text()));
}

void LoginScreen::getDeviceUniqueId()
{
    if (const auto id = platform::deviceUniqueId())
        session().systemId = *id;
}

void LoginScreen::closeApp() { platform::requestEndProcess(); }

QString LoginScreen::failureText() const { return failure_->isVisible() ? failure_->text() : QString(); }
QLineEdit *LoginScreen::userField() const { return user_->edit(); }
QLineEdit *LoginScreen::passwordField() const { return password_->edit(); }
QAbstractButton *LoginScreen::signInButton() const { return signInButton_; }
QAbstractButton *LoginScreen::closeButton() const { return close_; }

double LoginScreen::meshProgress() const
{
    // The glows are wide and blurred: moved at kGlowFps, they look as smooth as at the clock's rate.
    const qint64 step = 1000 / kGlowFps;
    return double((phaseMs_ - phaseMs_ % step) % kMeshCycleMs) / kMeshCycleMs;
}
double LoginScreen::shineProgress() const { return double(phaseMs_ % kShineCycleMs) / kShineCycleMs; }

double LoginScreen::introProgress() const
{
    if (introDone_)
        return 1.0;
    return easeOut().valueForProgress(qBound(0.0, double(phaseMs_) / kCardIntroMs, 1.0));
}

QRect LoginScreen::introRect() const
{
    // The card with the spark around its border.
    const int reach = int(std::ceil(kSparkReach));
    return card_->geometry().adjusted(-reach, -reach, reach, reach);
}

void LoginScreen::grabIntroCard()
{
    // The card and its fields on a transparent ground, without the spark (drawn live).
    const qreal dpr = devicePixelRatioF();
    QPixmap picture((QSizeF(card_->size()) * dpr).toSize());
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    shine_->hide();
    card_->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    shine_->show();
    introCard_ = picture;
}

void LoginScreen::finishIntro()
{
    if (introDone_)
        return;
    introDone_ = true;
    introCard_ = {};
    relayout();
    card_->setUpdatesEnabled(true);
    update(intro_.rect());
    intro_.forget();
}

void LoginScreen::frame()
{
    // Painting draws this phase: the dirty rectangles below are where it draws.
    phaseMs_ = clock_->elapsedMs();
    const double scale = groundScale();
    const auto glows = MeshPainter(meshProgress()).glows(QRectF(rect()));
    QRegion moved;
    for (size_t i = 0; i < glows.size(); ++i) {
        QRegion footprint = glowFootprint(glows[i], scale);
        if (footprint == glows_[i])
            continue;
        moved += footprint + glows_[i];
        glows_[i] = std::move(footprint);
    }
    if (!moved.isEmpty()) {
        composeGround(moved);
        update(moved);
    }
    static_cast<ShineOverlay *>(shine_)->setProgress(shineProgress());
    if (introDone_)
        return;
    if (phaseMs_ >= kCardIntroMs) {
        finishIntro();
        return;
    }
    relayout();
    intro_.moveTo(this, introRect());
}

void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    recordScreenSize();
    // Back from the lobby: the next person at the counter must not find the password typed in.
    // (A window restored from the taskbar shows spontaneously and keeps it.)
    if (!event->spontaneous())
        password_->edit()->clear();
    if (shown_)
        return;
    shown_ = true;
    // The device id arrives after the first frame; a sign-in before it sends null.
    QTimer::singleShot(0, this, &LoginScreen::getDeviceUniqueId);
    if (!introDone_) {
        // The card enters as one picture; it stays live underneath for input, but draws
        // itself only once it stands.
        relayout();
        grabIntroCard();
        card_->setUpdatesEnabled(false);
    }
    clock_->start();
}

// Covered by the lobby: its full-window layer is not kept meanwhile.
void LoginScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        vignette_.release();
        ground_ = QImage();
    }
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    recordScreenSize();
    relayout();
    ground_ = QImage(); // composed again at the next paint
    for (QRegion &glow : glows_)
        glow = QRegion();
}

void LoginScreen::recordScreenSize()
{
    const QWidget *top = window();
    session().screenWidth = top->width();
    session().screenHeight = top->height();
}

void LoginScreen::relayout()
{
    const Scale s = Scale::of(this);
    const int pad = int(s.h(26));
    auto *layout = static_cast<QVBoxLayout *>(card_->layout());
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(int(s.h(8)));
    for (int i = 0; i < layout->count(); ++i) {
        if (QLayoutItem *item = layout->itemAt(i); item->spacerItem())
            item->spacerItem()->changeSize(1, int(s.h(10)));
    }
    const QFont labelFont = assetFont(kFontSagona, s.h(13));
    for (QLabel *l : card_->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        l->setFont(labelFont);
    failure_->setFont(assetFont(kFontSagona, s.h(12)));
    user_->setFixedHeight(int(s.h(52)));
    password_->setFixedHeight(int(s.h(52)));
    signInButton_->setFixedHeight(int(s.h(55)));

    const int cardWidth = qMin(int(s.h(320)), int(width() * 0.9));
    layout->invalidate();
    const int cardHeight = layout->totalHeightForWidth(cardWidth) > 0 ? layout->totalHeightForWidth(cardWidth)
                                                                     : layout->totalSizeHint().height();
    const double t = introProgress();
    const double slide = (1.0 - t) * s.h(kCardSlide);
    const int top = int(height() * 0.44 - cardHeight / 2.0 + slide);
    const QSize before = card_->size();
    card_->setGeometry((width() - cardWidth) / 2, qMax(int(s.h(16)), top), cardWidth, cardHeight);
    shine_->setGeometry(card_->rect());
    if (!introDone_ && !introCard_.isNull() && card_->size() != before)
        grabIntroCard();

    close_->setImageSide(s.h(25));
    close_->move(width() - int(s.h(20)) - close_->width(), int(s.h(20)));
    close_->raise();
}

QSize LoginScreen::groundSize(const QSize &size, qreal dpr)
{
    const double scale = MeshPainter::kComposeScale * dpr;
    return QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
}

QFuture<QImage> LoginScreen::prepareBeside(const QSize &size, qreal dpr)
{
    const QSize ground = groundSize(size, dpr);
    vignetteBeside() = QtConcurrent::run([ground] { return LayerCache(&paintVignette).paintImage(ground, 1.0); });
    return vignetteBeside();
}

double LoginScreen::groundScale() const { return MeshPainter::kComposeScale * devicePixelRatioF(); }

void LoginScreen::composeGround(const QRegion &region)
{
    if (ground_.isNull())
        return; // composed whole at the first paint
    const double scale = groundScale();
    const MeshPainter mesh(meshProgress());
    if (QFuture<QImage> &prepared = vignetteBeside(); prepared.isFinished() && prepared.resultCount() > 0) {
        vignette_.adopt(prepared.result());
        prepared = {};
    }
    const QPixmap &vignette = vignette_.pixmap(ground_.size(), 1.0);
    QPainter p(&ground_);
    // One rectangular clip at a time: the glows' and the vignette's blends take Qt's fast path.
    for (const QRect &logical : region) {
        const QRect r = QRectF(QPointF(logical.topLeft()) * scale, QSizeF(logical.size()) * scale).toAlignedRect();
        p.setClipRect(r);
        p.fillRect(r, kBackground);
        mesh.paint(p, QRectF(rect()), scale);
        blitRegion(p, vignette, QRegion(r));
    }
}

void LoginScreen::paintEvent(QPaintEvent *event)
{
    const double scale = groundScale();
    if (const QSize ground = groundSize(size(), devicePixelRatioF()); ground_.size() != ground) {
        ground_ = QImage(ground, QImage::Format_RGB32);
        composeGround(rect());
    }
    QPainter p(this);
    drawDoubled(p, ground_, event->region(), scale);
    if (!introDone_ && !introCard_.isNull()) {
        const double t = introProgress();
        p.setOpacity(t);
        p.drawPixmap(card_->pos(), introCard_);
        BorderShinePainter(shineProgress()).paint(p, QRectF(card_->geometry()));
    }
}

} // namespace tarvo
