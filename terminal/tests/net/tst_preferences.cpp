/*
 * Tests the JSON preference store on disk: where it lives by default, that its file and folder are
 * private to the user, and that typed values survive reopening. It also covers how the store
 * handles a corrupt file and a failed write. Each test gets an emptied temporary home and stores
 * at a path below it, so the store must create the folders itself. File modes are read back with
 * stat.
 */
#include "core/error.h"
#include "net/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tarvo;

namespace {
// Returns only the permission bits of the path, or all bits set when stat fails, which no expected
// mode matches.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return mode_t(-1);
    return st.st_mode & 07777;
}
} // namespace

class TestPreferences : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

    QString storePath() const { return home_.filePath(QStringLiteral("tarvona/app/preferences.json")); }

private Q_SLOTS:
    // Empties and recreates the temporary home before each test, so no file from an earlier test
    // is seen.
    void init() { QDir(home_.path()).removeRecursively(), QDir().mkpath(home_.path()); }

    void defaultLocationIsUnderTheUsersConfigFolder()
    {
        qputenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit());
        // Only the prefix is checked: the store must sit below the folder named by
        // XDG_CONFIG_HOME.
        QVERIFY(Preferences::instance().filePath().startsWith(home_.path() + QLatin1Char('/')));
    }

    void fileIsPrivateToTheUser()
    {
        // With umask 0 nothing is masked off, so 0600 and 0700 can only come from the store
        // setting the modes itself; the old mask is put back before the checks.
        const mode_t oldMask = ::umask(0);  // the most permissive umask must not widen the modes
        Preferences prefs(storePath());
        prefs.setString(QStringLiteral("token"), QStringLiteral("t1"));
        ::umask(oldMask);
        QCOMPARE(modeOf(storePath()), mode_t(0600));
        QCOMPARE(modeOf(QFileInfo(storePath()).absolutePath()), mode_t(0700));
    }

    void existingLooseModesAreTightened()
    {
        // Creates the file and folder with modes open to others before the store touches them.
        QDir().mkpath(QFileInfo(storePath()).absolutePath());
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
        file.close();
        ::chmod(QFile::encodeName(storePath()).constData(), 0644);
        ::chmod(QFile::encodeName(QFileInfo(storePath()).absolutePath()).constData(), 0755);

        Preferences(storePath()).setString(QStringLiteral("token"), QStringLiteral("t1"));
        QCOMPARE(modeOf(storePath()), mode_t(0600));
        QCOMPARE(modeOf(QFileInfo(storePath()).absolutePath()), mode_t(0700));
    }

    void valuesSurviveARestartWithTheirTypes()
    {
        {
            // The inner scope ends this store before a second one reads the same file, so the
            // values checked below must come from disk.
            Preferences prefs(storePath());
            prefs.setString(QStringLiteral("token"), QStringLiteral("abc"));
            prefs.setBool(QStringLiteral("game3_overlay_option"), false);
        }
        Preferences again(storePath());
        QCOMPARE(again.getString(QStringLiteral("token")), std::optional<QString>(QStringLiteral("abc")));
        QCOMPARE(again.getBool(QStringLiteral("game3_overlay_option")), std::optional<bool>(false));
        // A value of the other type reads as absent.
        QCOMPARE(again.getBool(QStringLiteral("token")), std::nullopt);
        QCOMPARE(again.getString(QStringLiteral("game3_overlay_option")), std::nullopt);
        QCOMPARE(again.getString(QStringLiteral("missing")), std::nullopt);
    }

    void clearAndRemove()
    {
        Preferences prefs(storePath());
        prefs.setString(QStringLiteral("token"), QStringLiteral("abc"));
        prefs.setBool(QStringLiteral("game4_overlay_option"), true);
        prefs.remove(QStringLiteral("token"));
        // remove deletes one key and leaves the rest. clear empties both the store and its file,
        // since a fresh store on the same path finds no keys.
        QCOMPARE(prefs.keys(), QStringList{QStringLiteral("game4_overlay_option")});
        prefs.clear();
        QVERIFY(prefs.keys().isEmpty());
        QVERIFY(Preferences(storePath()).keys().isEmpty());
    }

    void unreadableFileStartsEmptyAndIsKept()
    {
        QDir().mkpath(QFileInfo(storePath()).absolutePath());
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not json {");
        file.close();

        Preferences prefs(storePath());
        QCOMPARE(prefs.getString(QStringLiteral("token")), std::nullopt);
        // The unreadable file is moved aside under a corrupt- name rather than deleted, and
        // exactly one such copy exists.
        const QStringList aside = QDir(QFileInfo(storePath()).absolutePath())
                                      .entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // A write after that creates a fresh, readable file in its place.
        prefs.setString(QStringLiteral("token"), QStringLiteral("new"));
        QCOMPARE(Preferences(storePath()).getString(QStringLiteral("token")),
                 std::optional<QString>(QStringLiteral("new")));
    }

    void writeFailureThrowsAndKeepsTheOldValue()
    {
        Preferences prefs(storePath());
        prefs.setString(QStringLiteral("token"), QStringLiteral("old"));
        const QString folder = QFileInfo(storePath()).absolutePath();
        // A folder where the file should be: the atomic write cannot replace it.
        QVERIFY(QFile::remove(storePath()));
        QVERIFY(QDir().mkpath(storePath()));
        // setString throws Error, and the store keeps answering with the old value rather than the
        // one it failed to write.
        QVERIFY_THROWS_EXCEPTION(Error, prefs.setString(QStringLiteral("token"), QStringLiteral("new")));
        QCOMPARE(prefs.getString(QStringLiteral("token")), std::optional<QString>(QStringLiteral("old")));
        // Removes the folder so the temporary home can be emptied again.
        QVERIFY(QDir(storePath()).removeRecursively());
        Q_UNUSED(folder);
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
