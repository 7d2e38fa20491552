#include "services/gameblockdbhelper.h"

#include "core/errorlog.h"
#include "core/error.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <functional>

namespace tarvo {

namespace {

// What a piece of work on the store's thread hands back: a value, or what went wrong.
struct Outcome {
    QVariant value;
    QString error;
    bool damaged = false; // SQLite says the file is corrupt or not a database
    QString recovered;    // set when a damaged file was moved aside and replaced
};

// SQLite's primary result codes for a file that cannot be used as it is. Busy, locked and
// permission errors are not among them: those files are fine and must stay where they are.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

bool isDamage(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff; // extended codes carry the primary one
    return ok && (code == kSqliteCorrupt || code == kSqliteNotADatabase);
}

Outcome failure(const QString &what, const QSqlError &error = {})
{
    const QString detail = error.isValid() ? error.text() : QString();
    return {{}, detail.isEmpty() ? what : QStringLiteral("%1: %2").arg(what, detail), error.isValid() && isDamage(error), {}};
}

const QString kCreateTable =
    QStringLiteral("CREATE TABLE IF NOT EXISTS games (key TEXT PRIMARY KEY, value TEXT, xvalue TEXT)");

Outcome createOrUpgrade(QSqlDatabase &db, int oldVersion)
{
    QSqlQuery q(db);
    if (oldVersion > 0 && oldVersion < 2) {
        // Files before version 2 are rebuilt; their rows are lost.
        if (!q.exec(QStringLiteral("DROP TABLE IF EXISTS games")))
            return failure(QStringLiteral("cannot drop the old table"), q.lastError());
    }
    if (oldVersion < 2) {
        if (!q.exec(kCreateTable))
            return failure(QStringLiteral("cannot create the table"), q.lastError());
    } else if (oldVersion < GameBlockDBHelper::kSchemaVersion) {
        // Fails when the column exists already; that is fine.
        q.exec(QStringLiteral("ALTER TABLE games ADD COLUMN xvalue TEXT"));
    }
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(GameBlockDBHelper::kSchemaVersion)))
        return failure(QStringLiteral("cannot set the schema version"), q.lastError());
    return {};
}

Outcome openConnection(const QString &connection, const QString &path)
{
    if (path.isEmpty())
        return failure(QStringLiteral("no application support folder"));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return failure(QStringLiteral("the SQLite driver is not available"));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failure(QStringLiteral("cannot create the folder"));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (!db.open())
        return failure(QStringLiteral("cannot open"), db.lastError());

    QSqlQuery q(db);
    // A stored win must survive a crash or power cut right after it was written: with FULL,
    // every commit waits until the journal and the file are on the disk.
    if (!q.exec(QStringLiteral("PRAGMA synchronous = FULL")))
        return failure(QStringLiteral("cannot set durable writes"), q.lastError());
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return failure(QStringLiteral("cannot read the schema version"), q.lastError());
    const int version = q.value(0).toInt();
    q.finish();
    if (version == GameBlockDBHelper::kSchemaVersion)
        return {};

    if (!db.transaction())
        return failure(QStringLiteral("cannot start the schema change"), db.lastError());
    Outcome changed = createOrUpgrade(db, version);
    if (!changed.error.isEmpty()) {
        db.rollback();
        return changed;
    }
    if (!db.commit())
        return failure(QStringLiteral("cannot commit the schema change"), db.lastError());
    return {};
}

Outcome selectColumn(QSqlDatabase &db, const QString &key, const QString &column)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM games WHERE key = ?"));
    q.addBindValue(key);
    if (!q.exec())
        return failure(QStringLiteral("cannot read %1").arg(key), q.lastError());
    if (!q.next())
        return {};
    const int index = q.record().indexOf(column);
    Outcome found;
    found.value = index < 0 ? QVariant() : q.value(index);
    return found;
}

Outcome insertRow(QSqlDatabase &db, const QString &key, const QString &value, const std::optional<QString> &xValue)
{
    QSqlQuery q(db);
    q.prepare(xValue ? QStringLiteral("INSERT OR REPLACE INTO games (key, value, xvalue) VALUES (?, ?, ?)")
                     : QStringLiteral("INSERT OR REPLACE INTO games (key, value) VALUES (?, ?)"));
    q.addBindValue(key);
    q.addBindValue(value);
    if (xValue)
        q.addBindValue(*xValue);
    if (!q.exec())
        return failure(QStringLiteral("cannot write %1").arg(key), q.lastError());
    return {};
}

Outcome deleteRow(QSqlDatabase &db, const QString &key)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM games WHERE key = ?"));
    q.addBindValue(key);
    if (!q.exec())
        return failure(QStringLiteral("cannot delete %1").arg(key), q.lastError());
    return {};
}

std::optional<QString> textOf(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

// Moves a damaged file aside (kept beside it, the time in its name) with its journal, so that a
// new one can be created. The pending win it may have held is still offered by the server.
Outcome moveAside(const QString &connection, const QString &path, const QString &why)
{
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
    const QString aside = path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (!QFile::rename(path, aside))
        return failure(QStringLiteral("cannot move the damaged file aside (%1)").arg(why));
    for (const char *companion : {"-journal", "-wal", "-shm"}) {
        if (QFile::exists(path + QLatin1String(companion)))
            QFile::rename(path + QLatin1String(companion), aside + QLatin1String(companion));
    }
    Outcome moved;
    moved.recovered = QStringLiteral("%1 was damaged (%2); moved to %3 and a new one created").arg(path, why, aside);
    return moved;
}

// Runs `attempt`; when it finds the file damaged, moves the file aside, opens a new one and runs
// `attempt` once more.
Outcome withRecovery(const QString &connection, const QString &path, const std::function<Outcome()> &attempt)
{
    Outcome first = attempt();
    if (!first.damaged)
        return first;
    Outcome moved = moveAside(connection, path, first.error);
    if (!moved.error.isEmpty())
        return moved;
    Outcome reopened = openConnection(connection, path);
    Outcome again = reopened.error.isEmpty() ? attempt() : reopened;
    again.damaged = false; // a second damage is reported as it is, never moved again
    again.recovered = moved.recovered;
    return again;
}

void logRecovery(const Outcome &outcome)
{
    if (!outcome.recovered.isEmpty())
        logError(outcome.recovered, QStringLiteral("GameBlockDBHelper"));
}

} // namespace

class GameBlockDatabase {
public:
    explicit GameBlockDatabase(QString path)
        : path_(std::move(path)), connection_(QStringLiteral("tarvo-games-%1").arg(nextId_++))
    {
        // The connection belongs to the thread that opened it: one thread, never retired.
        pool_.setMaxThreadCount(1);
        pool_.setExpiryTimeout(-1);
    }

    ~GameBlockDatabase()
    {
        // Not through a future: waiting on one may run the work on this thread instead.
        pool_.start([name = connection_] {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        });
        pool_.waitForDone();
    }

    const QString &path() const { return path_; }

    QFuture<Outcome> open()
    {
        return QtConcurrent::run(&pool_, [name = connection_, path = path_] {
            return withRecovery(name, path, [&] { return openConnection(name, path); });
        });
    }

    QFuture<Outcome> submit(std::function<Outcome(QSqlDatabase &)> work)
    {
        return QtConcurrent::run(&pool_, [name = connection_, path = path_, work = std::move(work)] {
            return withRecovery(name, path, [&] {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                return work(db);
            });
        });
    }

    // Waits for a piece of work and turns its failure into the caller's error.
    QCoro::Task<QVariant> run(std::function<Outcome(QSqlDatabase &)> work)
    {
        const Outcome outcome = co_await submit(std::move(work));
        logRecovery(outcome);
        if (!outcome.error.isEmpty())
            throw Error(QStringLiteral("Game block store %1: %2").arg(path_, outcome.error));
        co_return outcome.value;
    }

private:
    static inline std::atomic<int> nextId_{1};
    QString path_;
    QString connection_;
    QThreadPool pool_;
};

namespace {

struct Store {
    QString directory; // set by tests
    std::shared_ptr<GameBlockDatabase> db;
    QFuture<Outcome> opened;
};

// Never destroyed: the connection stays open until the process ends.
Store &store()
{
    static Store *s = new Store;
    return *s;
}

QCoro::Task<std::shared_ptr<GameBlockDatabase>> finishOpen(std::shared_ptr<GameBlockDatabase> db,
                                                           QFuture<Outcome> opened)
{
    const Outcome outcome = co_await opened;
    logRecovery(outcome);
    if (!outcome.error.isEmpty())
        throw Error(QStringLiteral("Game block store %1: %2").arg(db->path(), outcome.error));
    co_return db;
}

} // namespace

QString GameBlockDBHelper::databasePath()
{
    QString dir = store().directory;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        return {};
    return QDir(dir).filePath(QStringLiteral("games.db"));
}

void GameBlockDBHelper::setDirectoryForTesting(const QString &directory)
{
    Store &s = store();
    s.directory = directory;
    s.db.reset();
    s.opened = {};
}

QCoro::Task<std::shared_ptr<GameBlockDatabase>> GameBlockDBHelper::initDB()
{
    auto db = std::make_shared<GameBlockDatabase>(databasePath());
    co_return co_await finishOpen(db, db->open());
}

QCoro::Task<std::shared_ptr<GameBlockDatabase>> GameBlockDBHelper::database()
{
    Store &s = store();
    if (!s.db) {
        // Calls that arrive while this open runs wait for the same open.
        s.db = std::make_shared<GameBlockDatabase>(databasePath());
        s.opened = s.db->open();
    }
    const auto db = s.db;
    const auto opened = s.opened;
    try {
        co_return co_await finishOpen(db, opened);
    } catch (...) {
        // A failed open is not kept: the next operation tries again.
        if (s.db == db) {
            s.db.reset();
            s.opened = {};
        }
        throw;
    }
}

QCoro::Task<std::optional<QString>> GameBlockDBHelper::getGameValue(QString key)
{
    const auto db = co_await database();
    // The work is handed over in a statement of its own: GCC 12 destroys a closure that is a
    // temporary of the co_await expression twice.
    QCoro::Task<QVariant> pending = db->run([key](QSqlDatabase &c) { return selectColumn(c, key, QStringLiteral("value")); });
    const QVariant value = co_await std::move(pending);
    co_return textOf(value);
}

QCoro::Task<std::optional<QString>> GameBlockDBHelper::getGameXValue(QString key)
{
    const auto db = co_await database();
    QCoro::Task<QVariant> pending = db->run([key](QSqlDatabase &c) { return selectColumn(c, key, QStringLiteral("xvalue")); });
    const QVariant value = co_await std::move(pending);
    co_return textOf(value);
}

QCoro::Task<> GameBlockDBHelper::setGameValue(QString key, QString value, std::optional<QString> xValue)
{
    const auto db = co_await database();
    QCoro::Task<QVariant> pending = db->run([key, value, xValue](QSqlDatabase &c) { return insertRow(c, key, value, xValue); });
    co_await std::move(pending);
}

QCoro::Task<> GameBlockDBHelper::deleteByKey(QString key)
{
    const auto db = co_await database();
    QCoro::Task<QVariant> pending = db->run([key](QSqlDatabase &c) { return deleteRow(c, key); });
    co_await std::move(pending);
}

QCoro::Task<int> GameBlockDBHelper::synchronousSetting()
{
    const auto db = co_await database();
    QCoro::Task<QVariant> pending = db->run([](QSqlDatabase &c) -> Outcome {
        QSqlQuery q(c);
        if (!q.exec(QStringLiteral("PRAGMA synchronous")) || !q.next())
            return failure(QStringLiteral("cannot read the write mode"), q.lastError());
        return {q.value(0), {}, false, {}};
    });
    const QVariant value = co_await std::move(pending);
    co_return value.toInt();
}

} // namespace tarvo
