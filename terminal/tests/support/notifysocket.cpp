/*
 * Binds a non-blocking unix datagram socket, either at a file in a temporary folder or, for a name
 * that starts with "@", in the abstract namespace, and then drains the datagrams that have
 * arrived. Both constructors go through bind(), which leaves fd_ at -1 on any failure, so
 * isValid() is the only sign of success. take() reads until recv() fails; on an empty non-blocking
 * socket that ends the loop at once instead of waiting.
 */
#include "notifysocket.h"

#include <QFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace tarvo::test {

NotifySocket::NotifySocket()
{
    if (!dir_.isValid())
        return;
    path_ = dir_.filePath(QStringLiteral("notify"));
    bind(QFile::encodeName(path_));
}

NotifySocket::NotifySocket(const QByteArray &name)
{
    path_ = QString::fromLocal8Bit(name);
    bind(name);
}

void NotifySocket::bind(const QByteArray &name)
{
    sockaddr_un address{};
    // An empty name, or one that fills sun_path and leaves no room for the terminating zero,
    // leaves the socket unbound and invalid.
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path))
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    socklen_t length = sizeof(address);
    // An abstract address starts with a zero byte in place of "@". Its length counts only the
    // name's bytes: for "@x" it is the offset of sun_path plus 2, so the trailing zeros are not
    // part of the name.
    if (name[0] == '@') {
        address.sun_path[0] = '\0';
        length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()));
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

NotifySocket::~NotifySocket()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool NotifySocket::openToEveryone()
{
    return ::chmod(QFile::encodeName(dir_.path()).constData(), 0755) == 0 &&
           ::chmod(QFile::encodeName(path_).constData(), 0777) == 0;
}

QStringList NotifySocket::take()
{
    QStringList messages;
    if (fd_ < 0)
        return messages;
    char buffer[4096];
    for (;;) {
        // Each recv() takes one whole datagram, at most 4096 bytes of it. Any error, including the
        // error for no more data, ends the loop.
        const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (n < 0)
            break;
        messages << QString::fromUtf8(buffer, qsizetype(n));
    }
    return messages;
}

} // namespace tarvo::test
