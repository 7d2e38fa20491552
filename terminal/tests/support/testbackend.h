#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace tarvo::test {

// The reference backend in a child process on a free loopback port, with its own database
// and certificates in a temporary folder and the test hooks on. Stopped by the destructor.
class TestBackend {
public:
    struct Options {
        int tickMs = 20;
        int accessTtl = 0;  // seconds; 0 keeps the backend's default
        int refreshTtl = 0;
        bool testHooks = true;
    };

    TestBackend();
    explicit TestBackend(Options options);
    ~TestBackend();

    // Starts the server and waits for its listening line. False (with error()) on failure.
    bool start();
    void stop();
    // Restarts on the same port, database and certificates.
    bool restart();
    // SIGKILL: no chance to answer, flush or close anything. restart() brings it back.
    void kill();
    // SIGSTOP / SIGCONT: a frozen server for heartbeat tests.
    void freeze();
    void thaw();

    QString origin() const { return origin_; }
    QString caFile() const { return caFile_; }
    QString dbPath() const { return dir_.filePath(QStringLiteral("backend.sqlite")); }
    QString error() const { return error_; }

    // Runs the admin tool synchronously; returns its stdout (trimmed), or a null string on failure.
    QString admin(const QStringList &arguments);
    bool createRetailer(const QString &username, const QString &password, double balance,
                        const QString &parent = {});

    // Calls a test hook synchronously (tests only): GET or POST on origin + path.
    QJsonValue hook(const QByteArray &method, const QString &path, const QJsonObject &body = {});
    // The "data" list that a GET test hook answers with.
    QJsonArray hookData(const QString &path);
    // The first column of the first row of `sql` on the backend's database (read beside the running
    // server; it outlives the server's request log). Invalid when there is no row.
    QVariant queryValue(const QString &sql, const QVariantList &binds = {});

private:
    bool launch(int port);

    Options options_;
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    QString origin_;
    QString caFile_;
    QString error_;
    int port_ = 0;
};

// The repository's root folder (for the backend's sources).
QString sourceDir();

} // namespace tarvo::test
