#pragma once

#include "app/roundengines.h"
#include "core/registry.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace tarvo {

class Navigator;

struct MyAppState {
    bool initialized = false; // the socket connected, failed, or the 5-second wait passed
    bool disposed = false;    // torn down: no state change after this
};

// The root of the user interface: owns the state registry and the page stack whose home is
// the login screen, and opens the session socket once when first shown.
class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSettleWaitMs = 5000;

    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    const MyAppState &appState() const { return state_; }
    Registry &registry() { return registry_; }
    RoundEngines &roundEngines() { return *engines_; }
    Navigator *navigator() const { return navigator_; }

    void fallbackToLogin();
    // Marks the root torn down and closes the session socket; called by the destructor too.
    void tearDown();

Q_SIGNALS:
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> initializeSocketAndPrefs();
    void markInitialized();

    MyAppState state_;
    Registry registry_;
    // After the registry: the engines go first.
    std::unique_ptr<RoundEngines> engines_;
    Navigator *navigator_ = nullptr;
    QTimer settleTimer_;
    bool socketSetUpStarted_ = false;
    bool ownsSessionSocket_ = false;
};

} // namespace tarvo
