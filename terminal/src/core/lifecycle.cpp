/*
 * Turns Qt's application state, plus whether any top-level window is visible and not minimized,
 * into one process-wide lifecycle state and tells registered observers when it changes. The
 * singleton watches the windows that exist when it is built and, through an application-wide event
 * filter, those shown or hidden later; each window change recomputes the state. Quitting sets
 * detached, after which no change is reported.
 */
#include "core/lifecycle.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace tarvo {

AppLifecycle &AppLifecycle::instance()
{
    static AppLifecycle *lifecycle = new AppLifecycle; // lives until the process ends
    return *lifecycle;
}

AppLifecycle::AppLifecycle()
{
    // Without an application nothing is connected and the state stays resumed; without a GUI
    // application only quitting is tracked.
    if (auto *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { setState(AppLifecycleState::detached); });
        if (qobject_cast<QGuiApplication *>(app)) {
            connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppLifecycle::update);
            app->installEventFilter(this);
            for (QWindow *window : QGuiApplication::topLevelWindows())
                watch(window);
            state_ = stateFor(QGuiApplication::applicationState(), true);
        }
    }
}

AppLifecycleState AppLifecycle::stateFor(Qt::ApplicationState application, bool windowShown)
{
    switch (application) {
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationActive:
        break;
    }
    // Example: an active application whose only window is minimized gives windowShown false and so
    // hidden.
    return windowShown ? AppLifecycleState::resumed : AppLifecycleState::hidden;
}

void AppLifecycle::addObserver(AppLifecycleObserver *observer)
{
    // Adding the same observer twice leaves one entry, so it is told once.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void AppLifecycle::removeObserver(AppLifecycleObserver *observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

bool AppLifecycle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        if (auto *window = qobject_cast<QWindow *>(watched); window && !window->parent()) {
            watch(window);
            update();
        }
    }
    // Returning false lets the event reach the window as usual.
    return false;
}

void AppLifecycle::watch(QWindow *window)
{
    if (windows_.contains(window))
        return;
    windows_.insert(window);
    connect(window, &QWindow::windowStateChanged, this, &AppLifecycle::update);
    connect(window, &QWindow::visibleChanged, this, &AppLifecycle::update);
    connect(window, &QObject::destroyed, this, [this, window] {
        windows_.remove(window);
        update();
    });
}

void AppLifecycle::update()
{
    // Detached is final: later window or application changes are ignored.
    if (state_ == AppLifecycleState::detached)
        return;
    // Before any window exists the application's own state decides.
    bool shown = windows_.isEmpty();
    for (QWindow *window : std::as_const(windows_)) {
        if (window->isVisible() && !(window->windowStates() & Qt::WindowMinimized))
            shown = true;
    }
    setState(stateFor(QGuiApplication::applicationState(), shown));
}

void AppLifecycle::setState(AppLifecycleState state)
{
    if (state == state_)
        return;
    state_ = state;
    // On a copy: an observer may remove itself while being told.
    const auto observers = observers_;
    for (AppLifecycleObserver *observer : observers) {
        // Skips an observer that an earlier one removed during this loop.
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            observer->didChangeAppLifecycleState(state);
    }
}

} // namespace tarvo
