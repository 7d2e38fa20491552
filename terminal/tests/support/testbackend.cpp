/*
 * Runs the backend's main.js under node as a child process and reaches it in three ways: its
 * stdout, which carries one JSON object per line; the admin tool run against the same database
 * file; and HTTPS test hooks, trusted through the certificate authority the backend reports.
 * launch() takes origin, CA file and port from the first line whose event is "listening".
 * restart() relaunches on that port, and dir_ keeps the database and certificates across launches.
 * stop(), kill(), freeze() and thaw() act on the live process through signals. queryValue() opens
 * the SQLite file directly, beside the running server.
 */
#include "testbackend.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>

#include <csignal>

namespace tarvo::test {

namespace {
constexpr int kStartTimeoutMs = 30000;
constexpr int kAdminTimeoutMs = 30000;
} // namespace

QString sourceDir()
{
    // When the environment variable is set it wins over the path compiled in.
    const QByteArray env = qgetenv("TARVO_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(TARVO_SOURCE_DIR) : QString::fromLocal8Bit(env);
}

TestBackend::TestBackend() : TestBackend(Options{}) {}

TestBackend::TestBackend(Options options) : options_(options) {}

TestBackend::~TestBackend() { stop(); }

bool TestBackend::start() { return launch(0); }

bool TestBackend::restart()
{
    stop();
    // port_ stays 0 until a launch succeeds, so a restart after a failed start asks for a free
    // port, just as start() does.
    return launch(port_);
}

bool TestBackend::launch(int port)
{
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setReadChannel(QProcess::StandardOutput);
    QStringList args{sourceDir() + QStringLiteral("/backend/src/main.js"),
                     QStringLiteral("--port"), QString::number(port),
                     QStringLiteral("--db"), dbPath(),
                     QStringLiteral("--tls-dir"), dir_.filePath(QStringLiteral("tls")),
                     QStringLiteral("--tick-ms"), QString::number(options_.tickMs)};
    // A TTL of zero adds no flag, which leaves the backend's default in place.
    if (options_.accessTtl > 0)
        args << QStringLiteral("--access-ttl") << QString::number(options_.accessTtl);
    if (options_.refreshTtl > 0)
        args << QStringLiteral("--refresh-ttl") << QString::number(options_.refreshTtl);
    if (options_.testHooks)
        args << QStringLiteral("--test-hooks");
    process_->start(QStringLiteral("node"), args);
    if (!process_->waitForStarted(kStartTimeoutMs)) {
        error_ = QStringLiteral("node did not start: ") + process_->errorString();
        return false;
    }
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        // Waits only when no full line is buffered. A wait that times out while the process is
        // still running retries until the deadline; a process that has exited ends the search.
        if (!process_->canReadLine() && !process_->waitForReadyRead(int(deadline.remainingTime()))) {
            if (process_->state() != QProcess::Running)
                break;
            continue;
        }
        const QByteArray line = process_->readLine().trimmed();
        // A line that is not a JSON object parses to an empty object and is skipped.
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(QStringLiteral("event")).toString() == QLatin1String("listening")) {
            origin_ = o.value(QStringLiteral("origin")).toString();
            caFile_ = o.value(QStringLiteral("ca")).toString();
            // Kept for restart(), which relaunches on the same port.
            port_ = QUrl(origin_).port();
            return true;
        }
    }
    // Reached when the process has died or the deadline has expired; the error carries whatever
    // the backend wrote to stderr.
    error_ = QStringLiteral("backend did not listen: ") + QString::fromUtf8(process_->readAllStandardError());
    return false;
}

void TestBackend::stop()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        ::kill(pid_t(process_->processId()), SIGCONT);
        process_->terminate();
        // terminate() sends SIGTERM; if the process has not exited after 5 s, kill() sends
        // SIGKILL.
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
}

void TestBackend::kill()
{
    if (!process_ || process_->state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process_->processId()), SIGKILL);
    // Waiting lets QProcess see the exit, so the state reads NotRunning before restart() calls
    // stop().
    process_->waitForFinished(5000);
}

void TestBackend::freeze()
{
    if (process_)
        ::kill(pid_t(process_->processId()), SIGSTOP);
}

void TestBackend::thaw()
{
    if (process_)
        ::kill(pid_t(process_->processId()), SIGCONT);
}

QString TestBackend::admin(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("node"), QStringList{sourceDir() + QStringLiteral("/backend/src/admin.js"),
                                                QStringLiteral("--db"), dbPath()} + arguments);
    // A time-out, a crash and a non-zero exit code all count as failure, and error_ takes the
    // tool's stderr.
    if (!p.waitForFinished(kAdminTimeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString(); // never null on success
}

bool TestBackend::createRetailer(const QString &username, const QString &password, double balance,
                                 const QString &parent)
{
    // The balance is formatted with two decimals; for example, 100 becomes "100.00".
    QStringList args{QStringLiteral("create-user"), QStringLiteral("--username"), username,
                     QStringLiteral("--password"), password, QStringLiteral("--role"), QStringLiteral("retailer"),
                     QStringLiteral("--balance"), QString::number(balance, 'f', 2)};
    // The parent flag is only sent for a non-empty parent.
    if (!parent.isEmpty())
        args << QStringLiteral("--parent") << parent;
    return !admin(args).isNull();
}

QJsonArray TestBackend::hookData(const QString &path)
{
    // When the hook answers with an array, toObject() gives an empty object, so the result is an
    // empty array.
    return hook("GET", path).toObject().value(QStringLiteral("data")).toArray();
}

QJsonValue TestBackend::hook(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(origin_ + path));
    // The backend's CA is added to the default configuration, so the HTTPS connection verifies
    // against it.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(QSslCertificate::fromPath(caFile_));
    request.setSslConfiguration(ssl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Any method other than GET goes out as a custom request with the body as JSON.
    QNetworkReply *reply = method == "GET"
                               ? nam.get(request)
                               : nam.sendCustomRequest(request, method, QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The local loop ends when the reply finishes or after 30 s, whichever comes first; after a
    // time-out, readAll() returns only what has arrived so far.
    QTimer::singleShot(kAdminTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray data = reply->readAll();
    reply->deleteLater();
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    // A body that is not a JSON array becomes an object, which is empty when the body does not
    // parse.
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

QVariant TestBackend::queryValue(const QString &sql, const QVariantList &binds)
{
    // The inner scope destroys db and q before removeDatabase() runs, so no handle to the named
    // connection is still alive at that point.
    const QString name = QStringLiteral("testbackend-query");
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath());
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &bind : binds)
                q.addBindValue(bind);
            // Only the first column of the first row is read. A failed query or an empty result
            // leaves the QVariant invalid.
            if (q.exec() && q.next())
                value = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

} // namespace tarvo::test
