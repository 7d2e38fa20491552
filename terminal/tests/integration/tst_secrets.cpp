// A session with a known password runs through sign-in, socket re-authentication, a refused
// ticket, failed requests and a crash record; then nothing the terminal wrote may hold the
// password, a token or the refresh cookie (the preferences' "token" entry is the one place a
// token is kept).
#include "round/roundstate.h"
#include "account/authcubit.h"
#include "account/balancecubit.h"
#include "app/containers.h"
#include "awaittask.h"
#include "backendsession.h"
#include "core/detached.h"
#include "core/errorlog.h"
#include "core/registry.h"
#include "lobby/lobbyflows.h"
#include "net/dioclient.h"
#include "net/sessionsocket.h"
#include "retailersession.h"
#include "round/betplacedata.h"
#include "round/roundqueries.h"
#include "round/timercubit.h"
#include "round/wheelbets.h"
#include "services/gameblockdbhelper.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarvo;

namespace {

constexpr int kWaitMs = 20000;

// Everything the process writes to its standard output and error, into two files.
class CapturedOutput {
public:
    void start(const QString &dir)
    {
        for (int fd : {1, 2}) {
            std::fflush(fd == 1 ? stdout : stderr);
            const QString path = QDir(dir).filePath(fd == 1 ? QStringLiteral("stdout") : QStringLiteral("stderr"));
            files_ << path;
            const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            saved_[fd - 1] = ::dup(fd);
            ::dup2(file, fd);
            ::close(file);
        }
    }
    void stop()
    {
        for (int fd : {1, 2}) {
            if (saved_[fd - 1] < 0)
                continue;
            std::fflush(fd == 1 ? stdout : stderr);
            ::dup2(saved_[fd - 1], fd);
            ::close(saved_[fd - 1]);
            saved_[fd - 1] = -1;
        }
    }
    ~CapturedOutput() { stop(); }
    QStringList files() const { return files_; }

private:
    int saved_[2] = {-1, -1};
    QStringList files_;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Crash records come from failures nobody caught: this one carries the password in its request.
QCoro::Task<> uncaughtFailedWithdrawal(QJsonObject body)
{
    QCoro::Task<QJsonValue> pending = DioClient::instance().post(QStringLiteral("/api/userBalance/requestWithdrawal"), body);
    co_await std::move(pending);
}

} // namespace

class TestSecrets : public QObject {
    Q_OBJECT
    test::TempUserFolders folders_;
    test::TestBackend backend_;
    QTemporaryDir data_;    // games.db
    QTemporaryDir install_; // the error log's copy beside the installation
    QTemporaryDir output_;  // captured stdout and stderr
    CapturedOutput captured_;
    Registry registry_;

    const QString user_ = QStringLiteral("TA6061");
    const QString password_ = QStringLiteral("Pw-never-written-4417");
    QSet<QString> secrets_; // the password, every token and cookie value the session saw

    void collectCookies()
    {
        for (const QNetworkCookie &cookie : DioClient::instance().cookieJar().allCookies())
            secrets_ << QString::fromUtf8(cookie.value());
        secrets_ << DioClient::instance().sessionToken();
        secrets_.remove(QString());
    }

    void failNext(const QString &method, const QString &path, int status)
    {
        backend_.hook("POST", QStringLiteral("/test/fail"),
                      QJsonObject{{"method", method}, {"path", path}, {"status", status}, {"count", 1}});
    }

    int acceptedSocketChanges()
    {
        int n = 0;
        for (const QJsonValue &e : backend_.hookData(QStringLiteral("/test/events")))
            n += e[QStringLiteral("event")].toString() == QLatin1String("socketChanged") && e[QStringLiteral("accepted")].toBool();
        return n;
    }

    // Occurrences of any secret in `bytes`, described for the failure message (never the secret).
    QStringList findings(const QString &where, const QByteArray &bytes) const
    {
        QStringList found;
        for (const QString &secret : secrets_) {
            const bool isPassword = secret == password_;
            for (const QByteArray &form : {secret.toUtf8(), QUrl::toPercentEncoding(secret), secret.toUtf8().toBase64()}) {
                if (const qsizetype at = bytes.indexOf(form); at >= 0)
                    found << QStringLiteral("%1 at byte %2 of %3").arg(isPassword ? "the password" : "a token", QString::number(at), where);
            }
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        secrets_ << password_;
        QVERIFY(install_.isValid() && data_.isValid() && output_.isValid());
        QVERIFY(QDir(install_.path()).mkpath(QStringLiteral("bin")));
        errorlog::setExecutablePathForTesting(install_.filePath(QStringLiteral("bin/tarvo-terminal")));
        GameBlockDBHelper::setDirectoryForTesting(data_.path());
        QVERIFY2(test::startWithRetailer(backend_, user_, password_, 500), qPrintable(backend_.error()));
        Registry::setCurrent(&registry_);
        registerContainers(registry_);
        captured_.start(output_.path());
    }

    void cleanupTestCase()
    {
        captured_.stop();
        if (hasSessionSocket())
            disposeSessionSocket();
        Registry::setCurrent(nullptr);
        GameBlockDBHelper::setDirectoryForTesting({});
        errorlog::setExecutablePathForTesting({});
    }

    void sessionWritesNoSecret()
    {
        // Sign-in, as the login screen does it.
        AuthCubit &auth = registry_.get<AuthCubit>();
        test::awaitTask(auth.authenticate(user_, password_));
        QVERIFY(std::holds_alternative<AuthSuccess>(auth.state()));
        collectCookies();
        if (!hasSessionSocket())
            createSessionSocket(DioClient::instance().sessionToken());
        QTRY_VERIFY_WITH_TIMEOUT(sessionSocket().connected(), kWaitMs);

        // The server refuses the socket's token: the timer refreshes it and re-authenticates.
        registry_.get<Game1TimerCubit>();
        const QString before = DioClient::instance().sessionToken();
        const int changes = acceptedSocketChanges();
        backend_.hook("POST", QStringLiteral("/test/socket-error"), QJsonObject{{"statusCode", 401}});
        QTRY_VERIFY_WITH_TIMEOUT(acceptedSocketChanges() > changes, kWaitMs);
        QVERIFY(DioClient::instance().sessionToken() != before);
        collectCookies();

        // A ticket the backend refuses (more than the balance).
        StoreTicketCubit<Game1> &store = registry_.get<StoreTicketCubit<Game1>>();
        roundState<Game1>().reset();
        bool refused = false;
        try {
            test::awaitTask(Game1BetPlaceData::send(WheelBets{{"3", 100000}}, auth, store, registry_.get<BalanceCubit>()));
        } catch (const BetPlacementError &) {
            refused = true;
        }
        QVERIFY(refused);

        // Failed requests: a withdrawal (its body holds the password) and the last results.
        failNext(QStringLiteral("POST"), QStringLiteral("/api/userBalance/requestWithdrawal"), 500);
        const auto withdrawal = test::awaitTask(LobbyFlows::requestWithdrawal(password_, 10));
        QVERIFY(!withdrawal.accepted());
        failNext(QStringLiteral("GET"), QStringLiteral("/api/game/last10Results/1"), 500);
        test::awaitTask(registry_.get<Game1Last10dataCubit>().fetchLast10Results());

        // A crash record: the same failed withdrawal, uncaught.
        failNext(QStringLiteral("POST"), QStringLiteral("/api/userBalance/requestWithdrawal"), 500);
        const QString userLog = QDir(qEnvironmentVariable("APPDATA")).filePath(QStringLiteral("tarvona/tarvo_error.txt"));
        const qint64 logSize = QFileInfo(userLog).size();
        const QJsonObject body{{"amount", 10}, {"password", password_}};
        runDetached(uncaughtFailedWithdrawal(body));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(userLog).size() > logSize && readAll(userLog).contains(kZoneGuardSource), kWaitMs);

        // A pending win in games.db, as a round leaves it.
        test::awaitTask(GameBlockDBHelper::setGameValue(QStringLiteral("game1"), QStringLiteral("3"), QStringLiteral("2")));
        collectCookies();
        disposeSessionSocket();
        captured_.stop();

        // Everything written: the user folders (error log, preferences), games.db, the
        // installation's error log, standard output and error.
        QStringList files;
        for (const QString &root : {qEnvironmentVariable("APPDATA"), folders_.configHome(), data_.path(), install_.path()}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        }
        files << captured_.files();
        QVERIFY(files.contains(userLog));
        QVERIFY(files.contains(install_.filePath(QStringLiteral("tarvo_error.txt"))));
        QVERIFY(files.contains(GameBlockDBHelper::databasePath()));

        QStringList found;
        QString preferences;
        for (const QString &path : files) {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            QByteArray bytes = file.readAll();
            QVERIFY2(!bytes.isEmpty() || !path.endsWith(QLatin1String("tarvo_error.txt")), qPrintable(path));
            if (QFileInfo(path).fileName() == QLatin1String("preferences.json")) {
                preferences = path;
                QJsonObject values = QJsonDocument::fromJson(bytes).object();
                QCOMPARE(values.value(QLatin1String("token")).toString(), DioClient::instance().sessionToken());
                values.remove(QStringLiteral("token"));
                bytes = QJsonDocument(values).toJson();
            }
            found << findings(path, bytes);
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

        QVERIFY(!preferences.isEmpty());
        QCOMPARE(modeOf(preferences), 0600);
        QCOMPARE(modeOf(QFileInfo(preferences).absolutePath()), 0700);
    }
};

QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_secrets.moc"
