/*
 * Builds the user interface's root. It applies a dark Fusion palette and a US English locale,
 * registers the containers, creates the round engines and the game screen factories, and pushes
 * the login screen. On the first show it opens the session socket, first waiting for the TLS
 * settings if they are not yet read. The first of connect, connect error, manager error or the
 * settle timer marks the state initialized. After tearDown no further state change is emitted.
 */
#include "app/ui/myapp.h"

#include "app/ui/gamescreens.h"

#include "app/containers.h"
#include "core/errorlog.h"
#include "widgets/navigator.h"
#include "core/detached.h"
#include "net/httpoverrides.h"
#include "net/preferences.h"
#include "net/sessionsocket.h"
#include "lobby/ui/loginscreen.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace tarvo {

namespace {

void applyDarkTheme()
{
    qApp->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x12, 0x12, 0x12));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x7e, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x9e, 0x9e, 0x9e));
    qApp->setPalette(p);
}

} // namespace

MyApp::MyApp(QWidget *parent) : QWidget(parent)
{
    applyDarkTheme();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    setAutoFillBackground(true);

    // Containers are registered before the engines and screen factories are set up. The factories
    // capture registry_ and *engines_ by reference, so both must outlive the lobby's use of them.
    registerContainers(registry_);
    engines_ = std::make_unique<RoundEngines>(registry_);
    installGameScreens(registry_, *engines_);
    Registry::setCurrent(&registry_);

    navigator_ = new Navigator(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator_);
    navigator_->push(new LoginScreen);

    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(kSettleWaitMs);
    // Falls back only if no socket event and no teardown came first.
    connect(&settleTimer_, &QTimer::timeout, this, [this] {
        if (!state_.initialized && !state_.disposed)
            fallbackToLogin();
    });
}

MyApp::~MyApp()
{
    // Sets the disposed flag and closes the socket before the pages are deleted, so socket
    // callbacks cannot change the state during destruction.
    tearDown();
    // Pages may look containers up while they go; they go before the registry.
    delete navigator_;
    navigator_ = nullptr;
}

void MyApp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later show events, such as after a hide, do not open a second socket.
    if (socketSetUpStarted_)
        return;
    socketSetUpStarted_ = true;
    runDetached(initializeSocketAndPrefs());
}

QCoro::Task<> MyApp::initializeSocketAndPrefs()
{
    try {
        // A missing token is passed on as an empty string.
        const QString token = Preferences::instance().getString(QStringLiteral("token")).value_or(QString());
        if (!MyHttpOverrides::isSettled()) {
            // The TLS settings are still being read beside start-up.
            const QPointer<MyApp> self(this);
            QCoro::Task<> settling = MyHttpOverrides::settled();
            co_await settling;
            if (!self || state_.disposed)
                co_return;
        }
        socketio::Client &socket = createSessionSocket(token);
        // Set before the handlers and connect, so tearDown disposes the socket even if a later
        // step throws.
        ownsSessionSocket_ = true;
        // The socket drops these handlers when the root tears it down, so `this` stays valid.
        socket.on(QStringLiteral("connect"), [this](const QJsonArray &) { markInitialized(); });
        socket.on(QStringLiteral("connect_error"), [this](const QJsonArray &) { fallbackToLogin(); });
        socket.onManager(QStringLiteral("error"), [this](const QJsonArray &) { fallbackToLogin(); });
        socket.connect();
        // The settle wait counts from the connect attempt, not from the show.
        settleTimer_.start();
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("MyApp.initializeSocketAndPrefs"));
        fallbackToLogin();
    }
    co_return;
}

void MyApp::markInitialized()
{
    if (state_.disposed)
        return;
    state_.initialized = true;
    Q_EMIT stateChanged();
}

// Same effect as a successful connect: the state does not record which of the two happened.
void MyApp::fallbackToLogin() { markInitialized(); }

void MyApp::tearDown()
{
    if (state_.disposed)
        return;
    // Set first, so that later markInitialized calls are ignored and a second tearDown returns at
    // once.
    state_.disposed = true;
    settleTimer_.stop();
    if (ownsSessionSocket_)
        disposeSessionSocket();
}

} // namespace tarvo
