#pragma once

#include "widgets/framepipeline.h"

#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QPointer>
#include <QFuture>
#include <QImage>
#include <QWidget>

#include <array>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace tarvo {

class AuthCubit;
class ImageButton;
class LoginCard;
class SignInButton;
class TextField;
struct AuthFailure;

// The home screen: the sign-in card over a moving glow background, and the close button that
// ends the program. Each AuthSuccess opens a new lobby page on top of it. One ambient clock
// moves the glows, the spark and the card's entrance; a frame repaints only where a glow or the
// spark was and is. The ground (background, glows, vignette: all blurred over tens of pixels)
// is composed at half resolution where a glow moved and drawn at twice its size.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMeshCycleMs = 10000;
    static constexpr int kGlowFps = 15; // the spark and the entrance move at the clock's rate
    static constexpr int kShineCycleMs = 3000;
    static constexpr int kCardIntroMs = 1000;
    static constexpr double kCardSlide = 50.0;

    explicit LoginScreen(QWidget *parent = nullptr);
    ~LoginScreen() override;

    // Paints the full-window vignette for a screen of `size` on a worker, before the first login
    // screen shows (start-up); that screen's first frame takes it in when the size matches.
    static QFuture<QImage> prepareBeside(const QSize &size, qreal dpr);
    // The size of the picture the ground is composed in, for a screen of `size` at `dpr`.
    static QSize groundSize(const QSize &size, qreal dpr);

    // The failure text under the button; empty unless the state is AuthFailure.
    QString failureText() const;
    QLineEdit *userField() const;
    QLineEdit *passwordField() const;
    QAbstractButton *signInButton() const;
    QAbstractButton *closeButton() const;
    // Jumps the card's entrance to its end (screenshots).
    void finishIntro();
    // The glows', the spark's and the entrance's clock (from the first show); tests freeze it.
    FrameClock *clock() const { return clock_; }
    double meshProgress() const;
    double shineProgress() const;

    void getDeviceUniqueId();
    void closeApp();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildTextField();
    void buildSignInButton();
    void signIn();
    void relayout();
    void recordScreenSize();
    void frame();
    double introProgress() const;
    QRect introRect() const;
    void grabIntroCard();
    // Ground pixels per logical pixel.
    double groundScale() const;
    // Composes the ground at the drawn phase under `region` (logical).
    void composeGround(const QRegion &region);

    AuthCubit &auth_;
    LoginCard *card_ = nullptr;
    TextField *user_ = nullptr;
    TextField *password_ = nullptr;
    SignInButton *signInButton_ = nullptr;
    QLabel *failure_ = nullptr;
    QWidget *shine_ = nullptr;
    ImageButton *close_ = nullptr;
    FrameClock *clock_ = nullptr;
    qint64 phaseMs_ = 0; // the clock's time at the last frame: what is drawn
    LayerCache vignette_; // at the ground's size
    QImage ground_;
    std::array<QRegion, 3> glows_; // where each glow was last drawn
    // The card's entrance: the card is drawn as one picture sliding in and fading, not live.
    bool introDone_ = false;
    QPixmap introCard_;
    MovingRect intro_;
    bool shown_ = false;
};

} // namespace tarvo
