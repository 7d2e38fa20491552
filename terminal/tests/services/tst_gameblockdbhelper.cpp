/*
 * Tests GameBlockDBHelper's static asynchronous store of game values, pointing it at a fresh
 * temporary directory for each case. The settle overloads, get, getX and set turn the store's
 * coroutine tasks into plain values or error text through QCoro::waitFor, so checks read
 * synchronously. withFile opens the same SQLite file on a separate connection to plant old
 * schemas, read its version and columns, or hold a lock. main also serves as a child process that
 * writes one row and waits, so a test can kill it and check that the row survived.
 */
#include "awaittask.h"
#include "core/errorlog.h"
#include "services/gameblockdbhelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace tarvo;

namespace {

// Runs an operation to its end; a failure comes back as its text instead of escaping.
template <class T>
struct Settled {
    // Left empty when the operation failed; error then holds the exception text.
    std::optional<T> value;
    QString error;
};

// Catches only std::exception and keeps what() as text; any other thrown type still escapes.
template <class T>
QCoro::Task<Settled<T>> settle(QCoro::Task<T> task)
{
    Settled<T> s;
    try {
        s.value = co_await std::move(task);
    } catch (const std::exception &e) {
        s.error = QString::fromUtf8(e.what());
    }
    co_return s;
}

// For tasks without a result: empty text means the operation succeeded.
QCoro::Task<QString> settle(QCoro::Task<> task)
{
    QString error;
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    co_return error;
}

// The store's own optional passes through unchanged, so std::nullopt means no row for the key.
std::optional<QString> get(const QString &key)
{
    auto s = QCoro::waitFor(settle(GameBlockDBHelper::getGameValue(key)));
    if (!s.error.isEmpty())
        return QStringLiteral("failed: ") + s.error; // compares unequal to every expected value
    return *s.value;
}

std::optional<QString> getX(const QString &key)
{
    auto s = QCoro::waitFor(settle(GameBlockDBHelper::getGameXValue(key)));
    if (!s.error.isEmpty())
        return QStringLiteral("failed: ") + s.error; // compares unequal to every expected value
    return *s.value;
}

// Empty text on success. Leaving x out stores the row without an x-value.
QString set(const QString &key, const QString &value, std::optional<QString> x = std::nullopt)
{
    return QCoro::waitFor(settle(GameBlockDBHelper::setGameValue(key, value, std::move(x))));
}

// Looks at the file directly, beside the store's own connection.
void withFile(const QString &path, const std::function<void(QSqlDatabase &)> &fn)
{
    // A fixed connection name, removed after each use so the next call can add it again.
    const QString name = QStringLiteral("inspect");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // On failure, QVERIFY returns from withFile before fn runs, and the connection is not
        // removed.
        QVERIFY(db.open());
        fn(db);
        db.close();
    }
    // Runs after the inner block has destroyed db, because Qt's removeDatabase expects no live
    // handles to the connection.
    QSqlDatabase::removeDatabase(name);
}

int userVersion(const QString &path)
{
    int version = -1;
    withFile(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        version = q.value(0).toInt();
    });
    return version;
}

QStringList columns(const QString &path)
{
    QStringList names;
    withFile(path, [&](QSqlDatabase &db) {
        // Lists the table's columns in table order; the list is empty if there is no games table.
        const QSqlRecord r = db.record(QStringLiteral("games"));
        for (int i = 0; i < r.count(); ++i)
            names << r.fieldName(i);
    });
    return names;
}

// Counts open connections whose names carry the tarvo-games- prefix, to see how many the store has
// made.
int storeConnections()
{
    int n = 0;
    for (const QString &name : QSqlDatabase::connectionNames())
        n += name.startsWith(QLatin1String("tarvo-games-")) ? 1 : 0;
    return n;
}

// Child mode: store a row, report it, then wait to be killed.
int writeAndWait(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    GameBlockDBHelper::setDirectoryForTesting(QString::fromLocal8Bit(argv[2]));
    const QString error = set(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]), QStringLiteral("4"));
    if (!error.isEmpty()) {
        std::printf("failed %s\n", qPrintable(error));
        return 1;
    }
    std::printf("written\n");
    // Flushed because stdout to the parent's pipe is buffered; the parent waits for this line
    // before killing.
    std::fflush(stdout);
    // Blocks in the event loop until the parent kills the process.
    return app.exec();
}

} // namespace

class TestGameBlockDBHelper : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString path() const { return dir_->filePath(QStringLiteral("games.db")); }

private Q_SLOTS:
    // A new directory per case, so the store starts with no file.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        GameBlockDBHelper::setDirectoryForTesting(dir_->path());
    }
    // Clears the override so no case inherits the previous case's directory.
    void cleanup() { GameBlockDBHelper::setDirectoryForTesting({}); }

    // The first read creates the file, which then has user_version 3 and the key, value and xvalue
    // columns.
    void newFileHasTheTableAndVersion3()
    {
        QVERIFY(!QFile::exists(path()));
        QCOMPARE(get(QStringLiteral("game3")), std::nullopt);
        QCOMPARE(GameBlockDBHelper::databasePath(), path());
        QVERIFY(QFile::exists(path()));
        GameBlockDBHelper::setDirectoryForTesting(dir_->path()); // let go of the file
        QCOMPARE(userVersion(path()), 3);
        QCOMPARE(columns(path()), QStringList({"key", "value", "xvalue"}));
    }

    // Writing a key again replaces the whole row: game1 stored as 7 with x 3 then as 8 without x
    // reads back 8 and no x-value.
    void setGetReplaceDelete()
    {
        QCOMPARE(set(QStringLiteral("game1"), QStringLiteral("7"), QStringLiteral("3")), QString());
        QCOMPARE(get(QStringLiteral("game1")), QStringLiteral("7"));
        QCOMPARE(getX(QStringLiteral("game1")), QStringLiteral("3"));

        // A row without x-value replaces the whole row.
        QCOMPARE(set(QStringLiteral("game1"), QStringLiteral("8")), QString());
        QCOMPARE(get(QStringLiteral("game1")), QStringLiteral("8"));
        QCOMPARE(getX(QStringLiteral("game1")), std::nullopt);

        QCOMPARE(set(QStringLiteral("game3"), QStringLiteral("17"), QStringLiteral("2")), QString());
        QCOMPARE(set(QStringLiteral("game3"), QStringLiteral("17")), QString());
        QCOMPARE(getX(QStringLiteral("game3")), std::nullopt);
        // "00" comes back as "00", so values are kept as text.
        QCOMPARE(set(QStringLiteral("game4"), QStringLiteral("00")), QString());
        QCOMPARE(get(QStringLiteral("game4")), QStringLiteral("00"));

        // Deleting a key that was never stored succeeds with no error.
        QCOMPARE(QCoro::waitFor(settle(GameBlockDBHelper::deleteByKey(QStringLiteral("game2")))), QString());
        QCOMPARE(QCoro::waitFor(settle(GameBlockDBHelper::deleteByKey(QStringLiteral("game4")))), QString());
        QCOMPARE(get(QStringLiteral("game4")), std::nullopt);
        QCOMPARE(getX(QStringLiteral("game4")), std::nullopt);
        QCOMPARE(get(QStringLiteral("game3")), QStringLiteral("17"));

        // Keys and values are data, never SQL.
        const QString odd = QStringLiteral("game1'; DROP TABLE games; --");
        QCOMPARE(set(odd, QStringLiteral("' OR '1'='1")), QString());
        QCOMPARE(get(odd), QStringLiteral("' OR '1'='1"));
        // game1 still reads 8, so the odd key neither matched nor dropped anything.
        QCOMPARE(get(QStringLiteral("game1")), QStringLiteral("8"));
    }

    // Version 2 files keep their rows and end with the xvalue column whether or not they had it;
    // version 1 files are rebuilt empty.
    void olderFilesAreUpgraded_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("hasXValueColumn");
        QTest::addColumn<bool>("rowsKept");

        QTest::newRow("version 2 gains the column") << 2 << false << true;
        QTest::newRow("version 2 that has the column already") << 2 << true << true;
        QTest::newRow("version 1 is rebuilt") << 1 << false << false;
        QTest::newRow("version 1 with the column is rebuilt") << 1 << true << false;
    }
    void olderFilesAreUpgraded()
    {
        QFETCH(int, version);
        QFETCH(bool, hasXValueColumn);
        QFETCH(bool, rowsKept);

        // Plants the old file before the store has touched it, so the first get triggers the
        // upgrade.
        withFile(path(), [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            QVERIFY(q.exec(hasXValueColumn ? QStringLiteral("CREATE TABLE games (key TEXT PRIMARY KEY, value TEXT, xvalue TEXT)")
                                           : QStringLiteral("CREATE TABLE games (key TEXT PRIMARY KEY, value TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO games (key, value) VALUES ('game1', '5'), ('game4', '00')")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
        });

        QCOMPARE(get(QStringLiteral("game1")), rowsKept ? std::optional<QString>(QStringLiteral("5")) : std::nullopt);
        QCOMPARE(get(QStringLiteral("game4")), rowsKept ? std::optional<QString>(QStringLiteral("00")) : std::nullopt);
        // Old rows were stored without an x-value, so none reads back.
        QCOMPARE(getX(QStringLiteral("game1")), std::nullopt);
        QCOMPARE(set(QStringLiteral("game2"), QStringLiteral("9"), QStringLiteral("4")), QString());
        QCOMPARE(getX(QStringLiteral("game2")), QStringLiteral("4"));

        // Releases the store's hold on the file before the direct inspection.
        GameBlockDBHelper::setDirectoryForTesting(dir_->path());
        QCOMPARE(userVersion(path()), 3);
        QCOMPARE(columns(path()), QStringList({"key", "value", "xvalue"}));
    }

    // Operations that start before the first open has finished share that one open.
    void overlappingFirstUseSharesOneConnection()
    {
        // Five operations start before any is awaited, so all of them overlap the first open.
        QCOMPARE(storeConnections(), 0);
        auto first = settle(GameBlockDBHelper::database());
        auto write = settle(GameBlockDBHelper::setGameValue(QStringLiteral("game2"), QStringLiteral("6"), QStringLiteral("2")));
        auto second = settle(GameBlockDBHelper::database());
        auto read = settle(GameBlockDBHelper::getGameValue(QStringLiteral("game2")));
        auto third = settle(GameBlockDBHelper::database());

        const auto a = QCoro::waitFor(first);
        const auto b = QCoro::waitFor(second);
        const auto c = QCoro::waitFor(third);
        QCOMPARE(QCoro::waitFor(write), QString());
        const auto r = QCoro::waitFor(read);
        QVERIFY2(a.error.isEmpty(), qPrintable(a.error));
        QVERIFY(*a.value);
        // The same connection object, compared by pointer.
        QCOMPARE(b.value->get(), a.value->get());
        QCOMPARE(c.value->get(), a.value->get());
        QCOMPARE(storeConnections(), 1);
        // Statements run in the order they were issued.
        QCOMPARE(*r.value, QStringLiteral("6"));

        // A call after the first open has finished reuses the same connection too.
        const auto later = QCoro::waitFor(settle(GameBlockDBHelper::database()));
        QCOMPARE(later.value->get(), a.value->get());
        QCOMPARE(storeConnections(), 1);
    }

    // A child process stores a row, reports it and is killed; this process must still read the row
    // and its x-value.
    void rowSurvivesAKilledWriter()
    {
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--write-and-wait"), dir_->path(), QStringLiteral("game2"), QStringLiteral("7")});
        QVERIFY(writer.waitForStarted());
        QByteArray out;
        // Reads until a full line arrives, or until 10 s pass with no new output.
        while (!out.contains('\n') && writer.waitForReadyRead(10000))
            out += writer.readAllStandardOutput();
        out += writer.readAllStandardOutput();
        QCOMPARE(out, QByteArray("written\n"));
        writer.kill(); // SIGKILL
        QVERIFY(writer.waitForFinished());
        // CrashExit shows that the child was killed rather than exiting on its own.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        QCOMPARE(get(QStringLiteral("game2")), QStringLiteral("7"));
        QCOMPARE(getX(QStringLiteral("game2")), QStringLiteral("4"));
    }

    // A killed process loses nothing the page cache holds; a power cut needs every commit on the
    // disk, which the store's own connection (the setting is per connection) must ask for.
    void liveConnectionCommitsToTheDisk()
    {
        QCOMPARE(set(QStringLiteral("game1"), QStringLiteral("5")), QString());
        QCOMPARE(test::awaitTask(GameBlockDBHelper::synchronousSetting()), 2); // FULL
    }

    // A file SQLite calls corrupt or not a database is moved aside (kept, the time in its name)
    // and a new one is made, with one record in the error log. A file that is only busy, or that
    // cannot be opened at all, stays where it is and the operation fails.
    void damagedFileIsMovedAsideOthersStay_data()
    {
        // Three kinds of damage that must be moved aside, and two failures that must leave the
        // file in place.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("movedAside");
        QTest::newRow("garbage") << "garbage" << true;
        QTest::newRow("right magic, nonsense pages") << "header" << true;
        QTest::newRow("corrupt table page") << "page" << true;
        QTest::newRow("a folder in the way") << "folder" << false;
        QTest::newRow("busy: another writer holds the lock") << "busy" << false;
    }
    void damagedFileIsMovedAsideOthersStay()
    {
        QFETCH(QString, damage);
        QFETCH(bool, movedAside);
        QTemporaryDir logs;
        // Points the error log at a directory of this case, so the log count below sees only this
        // case's records.
        qputenv("APPDATA", QFile::encodeName(logs.path()));
        QDir().mkpath(logs.filePath(QStringLiteral("install/bin")));
        errorlog::setExecutablePathForTesting(logs.filePath(QStringLiteral("install/bin/tarvo-terminal")));

        QByteArray original;
        std::optional<QSqlDatabase> holder;
        if (damage == QLatin1String("folder")) {
            // A folder named games.db stands where the file should be.
            QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("games.db")));
        } else if (damage == QLatin1String("page") || damage == QLatin1String("busy")) {
            QCOMPARE(set(QStringLiteral("game3"), QStringLiteral("17")), QString());
            GameBlockDBHelper::setDirectoryForTesting(dir_->path()); // let go of the file
            if (damage == QLatin1String("page")) {
                QFile file(path());
                QVERIFY(file.open(QIODevice::ReadWrite));
                // Needs at least two 4096-byte pages so that the second page can be overwritten.
                QVERIFY(file.size() >= 8192);
                file.seek(4096); // page 2: the table's b-tree
                file.write(QByteArray(4096, '\x5a'));
            } else {
                holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
                holder->setDatabaseName(path());
                // A busy timeout of 0 keeps the holder from waiting; its exclusive transaction
                // keeps the lock while the store tries to read.
                holder->setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
                QVERIFY(holder->open());
                QVERIFY(QSqlQuery(*holder).exec(QStringLiteral("BEGIN EXCLUSIVE")));
            }
        } else {
            // 8192 bytes of 0x5a; the header row then writes SQLite's own 16-byte magic at the
            // start so only the pages are nonsense.
            QByteArray bytes(8192, '\x5a');
            if (damage == QLatin1String("header"))
                bytes.replace(0, 16, QByteArray("SQLite format 3\0", 16));
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // The bytes before the store sees the file, to compare with the moved-aside copy; a folder
        // has none.
        if (QFileInfo(path()).isFile()) {
            QFile file(path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            original = file.readAll();
        }

        const auto read = QCoro::waitFor(settle(GameBlockDBHelper::getGameValue(QStringLiteral("game3"))));
        // Moved-aside copies have names matching games.db.damaged-*.
        const QStringList aside = QDir(dir_->path()).entryList({QStringLiteral("games.db.damaged-*")}, QDir::Files);
        const QString log = [&] {
            QFile file(logs.filePath(QStringLiteral("tarvona/tarvo_error.txt")));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        }();
        if (movedAside) {
            QCOMPARE(read.error, QString());
            // Success with no row: the value holds an empty optional.
            QVERIFY(read.value && !*read.value); // a new, empty store
            QCOMPARE(aside.size(), 1);
            QFile kept(dir_->filePath(aside.first()));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), original);
            // Exactly one record from GameBlockDBHelper in the error log.
            QCOMPARE(int(log.count(QLatin1String("Source     : GameBlockDBHelper"))), 1);
            QCOMPARE(set(QStringLiteral("game3"), QStringLiteral("5")), QString());
            QCOMPARE(get(QStringLiteral("game3")), QStringLiteral("5"));
        } else {
            QVERIFY(!read.value);
            // The failure text names the database path.
            QVERIFY2(read.error.contains(path()), qPrintable(read.error));
            QVERIFY(aside.isEmpty());
            QVERIFY(!log.contains(QLatin1String("GameBlockDBHelper")));
            if (holder) {
                QVERIFY(QFileInfo(path()).isFile());
                // Ends the exclusive transaction and removes the holder, after which the store
                // reads the original row.
                QSqlQuery(*holder).exec(QStringLiteral("ROLLBACK"));
                holder->close();
                holder.reset();
                QSqlDatabase::removeDatabase(QStringLiteral("holder"));
                QCOMPARE(get(QStringLiteral("game3")), QStringLiteral("17")); // the row is still there
            }
        }
        // Clears the test executable path set for this case.
        errorlog::setExecutablePathForTesting({});
    }
};

// With exactly the flag and three arguments, the process runs as the writer child; otherwise it
// runs the test cases. A hand-written main allows this child mode.
int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--write-and-wait") == 0)
        return writeAndWait(argc, argv);
    QCoreApplication app(argc, argv);
    TestGameBlockDBHelper test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gameblockdbhelper.moc"
