#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tarvo::test {

// A service manager's notify socket owned by a test: a unix datagram socket in a temporary
// folder. Give path() as NOTIFY_SOCKET to the code under test; take() returns what arrived.
class NotifySocket {
public:
    NotifySocket();
    // A socket in the abstract namespace: `name` is "@" and the name.
    explicit NotifySocket(const QByteArray &name);
    ~NotifySocket();
    NotifySocket(const NotifySocket &) = delete;
    NotifySocket &operator=(const NotifySocket &) = delete;

    bool isValid() const { return fd_ >= 0; }
    QString path() const { return path_; }
    // Lets another user send to it (a test that runs the terminal as an unprivileged user).
    bool openToEveryone();
    // Every message received since the last call, in order, without waiting.
    QStringList take();

private:
    void bind(const QByteArray &name);

    QTemporaryDir dir_;
    QString path_;
    int fd_ = -1;
};

} // namespace tarvo::test
