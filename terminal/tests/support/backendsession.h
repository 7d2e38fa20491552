#pragma once

#include "apphost.h"
#include "testbackend.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tarvo::test {

// The reference backend with one signed-in retailer, as the round services see it: the HTTP
// client points at it, the user folders are temporary, and the test hooks are at hand
// (injected replies, the request log, the round clock).
class BackendSession {
public:
    explicit BackendSession(TestBackend::Options options = {});

    // Starts the backend and creates the retailer. False (with error()) on failure.
    bool start(double balance = 100000);
    QString error() const { return backend_.error(); }
    // Signs in through the HTTP client (fresh cookie jar), sets the session's user id; the token.
    QString login();

    TestBackend &backend() { return backend_; }
    QString username() const { return username_; }
    QString password() const { return password_; }

    // The next `count` requests `method` `path` get `status` with `body`.
    void fail(const QString &method, const QString &path, int status, const QJsonValue &body = QJsonValue(),
              int count = 1);
    // Requests logged so far, and how many of those from index `from` on were `method` `path`.
    int requestCount();
    int requestsTo(const QString &method, const QString &path, int from);
    // The bodies of the logged requests `method` `path` from index `from` on, in order.
    QList<QJsonObject> bodiesOf(const QString &method, const QString &path, int from);

    // Socket events the backend sent or received (its event log).
    QJsonArray events();
    // Stops the round clock; the count it stopped at.
    int pauseRounds();
    void resumeRounds();
    // Sends the next `count` counts at once, paused or not; the count the clock then stands at
    // (60 right after a draw).
    int tickRounds(int count = 1);
    // Stops the clock at a count at which tickets are taken (15 or more), stepping it there when
    // it stands below; false if that fails.
    bool pauseWhileBettingOpen();
    // Stops the clock and steps it through this round's draw; false if that fails.
    bool drawNow();

private:
    TempUserFolders folders_;
    TestBackend backend_;
    QString username_ = QStringLiteral("TR5005");
    QString password_ = QStringLiteral("round-pass-5");
};

} // namespace tarvo::test
