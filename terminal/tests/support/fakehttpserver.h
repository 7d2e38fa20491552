/*
 * Accepts loopback connections on a port chosen by the system. It buffers each socket's bytes
 * until a full head and its Content-Length body have arrived, then appends the request to
 * `requests`. It replies with the status and body last set by answer(), unless beSilent() was
 * called. Replies always declare JSON and carry a placeholder reason phrase. restart() drops open
 * connections and listens on a fresh port, so origin() must be read again afterwards.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace tarvo::test {

// A loopback HTTP/1.1 server that answers every request with one canned reply, or not at all.
class FakeHttpServer : public QObject {
public:
    struct Request {
        QByteArray head;
        QByteArray body;
    };

    FakeHttpServer()
    {
        // No port is given, so the system picks a free one.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since one signal may stand for several.
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    void answer(int status, QByteArray body)
    {
        status_ = status;
        body_ = std::move(body);
        silent_ = false;
    }
    void beSilent() { silent_ = true; }
    // Ends every connection and listens anew on another port (so no resend reaches it).
    void restart()
    {
        server_.close();
        // Accepted sockets are children of the server, which is how they are found here.
        for (QTcpSocket *s : server_.findChildren<QTcpSocket *>())
            s->abort();
        server_.listen(QHostAddress::LocalHost);
    }
    QList<Request> requests;

private:
    void onData(QTcpSocket *s)
    {
        QByteArray &buf = buffers_[s];
        buf += s->readAll();
        // The head ends at the first blank line, so nothing happens until that arrives.
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buf.left(end);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // Example: a blank line at 100 and a length of 20 need at least 124 buffered bytes.
        if (buf.size() < end + 4 + length)
            return;
        requests << Request{head, buf.mid(end + 4, length)};
        buf.clear();
        // A silent server still logs the request, so tests can see what was sent without it being
        // answered.
        if (silent_)
            return;
        s->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: application/json\r\nContent-Length: "
                 + QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
    }

    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    int status_ = 200;
    QByteArray body_;
    bool silent_ = false;
};

} // namespace tarvo::test
