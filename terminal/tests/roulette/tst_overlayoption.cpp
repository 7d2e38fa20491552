/*
 * Checks the overlay-option cubits of Game3 and Game4 against a Preferences store kept as a JSON
 * file in a temporary folder. Each cubit starts at true and stays true when loadState finds
 * nothing. Each toggleOption flips the state and writes it at once under that game's own key. A
 * second Preferences on the same file reads the last value back. A store whose folder path is
 * really a file still lets the value change and reach its listeners.
 */
#include "net/preferences.h"
#include "roulette/overlaycubits.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvo;

class TestOverlayOption : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toggleStoresUnderTheGamesKey_data()
    {
        QTest::addColumn<int>("game");
        QTest::addColumn<QString>("key");
        // Each game has its own key, so toggling one game's option cannot change the other's.
        QTest::newRow("Game3") << 3 << QStringLiteral("game3_overlay_option");
        QTest::newRow("Game4") << 4 << QStringLiteral("game4_overlay_option");
    }

    void toggleStoresUnderTheGamesKey()
    {
        QFETCH(int, game);
        QFETCH(QString, key);
        // The folder is removed when dir goes out of scope, so every row starts with no file.
        QTemporaryDir dir;
        Preferences store(dir.filePath("preferences.json"));

        // A generic lambda, so the same steps run on either cubit type.
        auto run = [&](auto &option) {
            QCOMPARE(option.state(), true);
            option.loadState(); // nothing stored yet
            QCOMPARE(option.state(), true);
            option.toggleOption();
            QCOMPARE(option.state(), false);
            // The write reaches the store on the toggle itself: getBool already holds false
            // instead of an empty optional.
            QCOMPARE(store.getBool(key), std::optional<bool>(false));
            option.toggleOption();
            QCOMPARE(store.getBool(key), std::optional<bool>(true));
            // A third toggle leaves false stored (true to false to true to false), which the
            // reread below expects.
            option.toggleOption();
        };
        if (game == 3) {
            Game3OverlayOptionCubit option(store);
            run(option);
        } else {
            game4OverlayOptionCubit option(store);
            run(option);
        }

        // A new container (a later run) finds the stored value; the other game's key is apart.
        Preferences reread(dir.filePath("preferences.json"));
        // Exactly one key is stored, so nothing was written under the other game's key.
        QCOMPARE(reread.keys(), QStringList{key});
        if (game == 3) {
            Game3OverlayOptionCubit option(reread);
            option.loadState();
            QCOMPARE(option.state(), false);
        } else {
            game4OverlayOptionCubit option(reread);
            option.loadState();
            QCOMPARE(option.state(), false);
        }
    }

    // A store that cannot be written keeps the new value for the run.
    void failedStoreKeepsTheValue()
    {
        QTemporaryDir dir;
        // An ordinary file named "file" means that "file/preferences.json" can never be created,
        // because its parent is not a folder.
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Preferences store(dir.filePath("file/preferences.json")); // its folder is a file
        Game3OverlayOptionCubit option(store);
        int heard = 0;
        // heard counts notifications; one toggle must notify exactly once even though the write
        // fails.
        auto sub = option.listen([&](bool) { ++heard; });
        option.toggleOption();
        QCOMPARE(option.state(), false);
        QCOMPARE(heard, 1);
        option.toggleOption();
        // The failure does not block later toggles either.
        QCOMPARE(option.state(), true);
    }
};

QTEST_GUILESS_MAIN(TestOverlayOption)
#include "tst_overlayoption.moc"
