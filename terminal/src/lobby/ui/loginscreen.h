#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVariantAnimation;

namespace tarvo {

class AuthCubit;
class ImageButton;
class LoginCard;
class SignInButton;
class TextField;
struct AuthFailure;

// The home screen: the sign-in card over a moving glow background, and the close button that
// ends the program. Each AuthSuccess opens a new lobby page on top of it.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMeshCycleMs = 10000;
    static constexpr int kShineCycleMs = 3000;
    static constexpr int kCardIntroMs = 1000;
    static constexpr double kCardSlide = 50.0;

    explicit LoginScreen(QWidget *parent = nullptr);
    ~LoginScreen() override;

    // The failure text under the button; empty unless the state is AuthFailure.
    QString failureText() const;
    QLineEdit *userField() const;
    QLineEdit *passwordField() const;
    QAbstractButton *signInButton() const;
    QAbstractButton *closeButton() const;
    // Jumps the card's entrance to its end (screenshots).
    void finishIntro();

    void getDeviceUniqueId();
    void closeApp();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildTextField();
    void buildSignInButton();
    void signIn();
    void relayout();
    void recordScreenSize();

    AuthCubit &auth_;
    LoginCard *card_ = nullptr;
    TextField *user_ = nullptr;
    TextField *password_ = nullptr;
    SignInButton *signInButton_ = nullptr;
    QLabel *failure_ = nullptr;
    QWidget *shine_ = nullptr;
    ImageButton *close_ = nullptr;
    QVariantAnimation *mesh_ = nullptr;
    QVariantAnimation *shineCycle_ = nullptr;
    QVariantAnimation *intro_ = nullptr;
    bool shown_ = false;
};

} // namespace tarvo
