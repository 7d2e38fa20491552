#pragma once

#include <QObject>
#include <QSet>

#include <vector>

class QWindow;

namespace tarvo {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

class AppLifecycleObserver {
public:
    virtual ~AppLifecycleObserver() = default;
    virtual void didChangeAppLifecycleState(AppLifecycleState state) = 0;
};

// The one place where Qt's application and window states become the app's lifecycle states.
// Observers are told about changes only, never about the state at the time they register.
// (No Q_OBJECT: it needs no signals of its own, only connections and an event filter.)
class AppLifecycle : public QObject {
public:
    static AppLifecycle &instance();

    AppLifecycleState state() const { return state_; }
    void addObserver(AppLifecycleObserver *observer);
    void removeObserver(AppLifecycleObserver *observer);

    // An active application with none of its windows on screen is hidden.
    static AppLifecycleState stateFor(Qt::ApplicationState application, bool windowShown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppLifecycle();
    void watch(QWindow *window);
    void update();
    void setState(AppLifecycleState state);

    AppLifecycleState state_ = AppLifecycleState::resumed;
    std::vector<AppLifecycleObserver *> observers_;
    QSet<QWindow *> windows_;
};

} // namespace tarvo
