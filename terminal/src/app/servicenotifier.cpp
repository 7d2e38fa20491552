#include "app/servicenotifier.h"

#include "core/errorlog.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace tarvo {

namespace {

// One datagram to the manager's socket, never waiting: with the manager's queue full the message
// is dropped (the next ping follows) instead of stalling the UI thread, as libsystemd's
// sd_notify() would. Returns 0 or an errno value.
int sendDatagram(int fd, const QByteArray &socket, const QByteArray &message)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(socket.size()) >= sizeof(address.sun_path) || (socket[0] != '/' && socket[0] != '@'))
        return EINVAL;
    std::memcpy(address.sun_path, socket.constData(), size_t(socket.size()));
    if (socket[0] == '@')
        address.sun_path[0] = '\0'; // the abstract namespace: the name's length counts, no terminator
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(socket.size()));
    if (::sendto(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL | MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr *>(&address), length) < 0)
        return errno;
    return 0;
}

} // namespace

ServiceNotifier::Settings ServiceNotifier::fromEnvironment()
{
    Settings s;
    s.socket = qgetenv("NOTIFY_SOCKET");
    bool ok = false;
    const qulonglong usec = qgetenv("WATCHDOG_USEC").toULongLong(&ok);
    if (ok && usec >= 1000)
        s.watchdogInterval = Millis(qint64(usec / 1000));
    return s;
}

ServiceNotifier::ServiceNotifier(Settings settings, TimerSource &timers)
    : settings_(std::move(settings)), timers_(timers)
{
    if (settings_.enabled()) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ < 0)
            socketError_ = errno;
    }
}

ServiceNotifier::~ServiceNotifier()
{
    ping_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

Millis ServiceNotifier::pingInterval() const { return std::max(settings_.watchdogInterval / 2, Millis(1)); }

void ServiceNotifier::start()
{
    if (!settings_.enabled() || settings_.watchdogInterval <= Millis(0) || ping_)
        return;
    ping_ = timers_.createTimer([this] { send(QByteArrayLiteral("WATCHDOG=1")); });
    ping_->start(pingInterval(), true);
}

void ServiceNotifier::notifyReady()
{
    if (!settings_.enabled() || readySent_)
        return;
    readySent_ = true;
    send(QByteArrayLiteral("READY=1"));
}

void ServiceNotifier::send(const QByteArray &state)
{
    const int error = fd_ < 0 ? socketError_ : sendDatagram(fd_, settings_.socket, state);
    // A full queue drops one message; anything else is logged once (it will not get better, and
    // the watchdog says the rest).
    if (error == 0 || error == EAGAIN || failureLogged_)
        return;
    failureLogged_ = true;
    logError(QStringLiteral("%1 to %2: %3")
                 .arg(QString::fromLatin1(state), QString::fromLocal8Bit(settings_.socket),
                      QString::fromLocal8Bit(std::strerror(error))),
             QStringLiteral("ServiceNotifier"));
}

} // namespace tarvo
