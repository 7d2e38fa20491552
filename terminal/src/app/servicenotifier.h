#pragma once

#include "core/timersource.h"

#include <QByteArray>

#include <memory>

namespace tarvo {

// Speaks the service manager's notify protocol (systemd): READY=1 once the root shows, and
// WATCHDOG=1 from a timer of the UI thread, so that a UI thread stuck longer than the unit's
// watchdog time gets the terminal killed and restarted. Nothing happens without NOTIFY_SOCKET.
//
// In the kiosk session the terminal runs under a compositor, not as the unit's main process, so
// the watchdog time is read from WATCHDOG_USEC whatever WATCHDOG_PID names (libsystemd's
// sd_watchdog_enabled() would answer that the watchdog is someone else's). The datagrams are sent
// here rather than by libsystemd, whose sd_notify() waits while the manager's queue is full.
class ServiceNotifier {
public:
    struct Settings {
        QByteArray socket;           // NOTIFY_SOCKET: a path, or "@name" in the abstract namespace
        Millis watchdogInterval{0};  // 0: no watchdog
        bool enabled() const { return !socket.isEmpty(); }
    };
    // NOTIFY_SOCKET and WATCHDOG_USEC as they are; a time that does not read is no watchdog.
    static Settings fromEnvironment();

    ServiceNotifier(Settings settings, TimerSource &timers);
    ~ServiceNotifier();

    // Starts the pings at half the watchdog time (none without a watchdog).
    void start();
    // READY=1, the first time only.
    void notifyReady();

    const Settings &settings() const { return settings_; }
    Millis pingInterval() const;

private:
    void send(const QByteArray &state);

    Settings settings_;
    TimerSource &timers_;
    std::unique_ptr<SourceTimer> ping_;
    int fd_ = -1;
    int socketError_ = 0;
    bool readySent_ = false;
    bool failureLogged_ = false;
};

} // namespace tarvo
