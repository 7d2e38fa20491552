/*
 * Tests the animation document parser and the players that load those documents from the asset
 * directory. Each malformed case copies a valid Game3 document, changes one field through helpers
 * that rebuild the first artboard or timeline, and checks that parse throws an AnimationFileError
 * whose message contains an expected phrase. Coroutine tasks are run to completion through
 * failureOf, which turns a thrown error into its message so tests can compare it with a string.
 * initTestCase points TARVO_ASSET_DIR at a temporary directory, and the player tests rewrite files
 * under it between initialize calls.
 */
#include "app/rivefiles.h"
#include "services/animation/animationfilebuilder.h"
#include "services/animation/animationfile.h"
#include "services/animation/rivemanagers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvo;
using namespace tarvo::anim;

namespace {

// A small valid document; the cases below break one thing each.
QJsonObject validDocument()
{
    return build::animationDocument<Game3>().object();
}

QJsonObject firstArtboard(const QJsonObject &doc)
{
    // Reads the first artboard. Callers use it only on documents that still hold one.
    return doc[QStringLiteral("artboards")].toArray()[0].toObject();
}

// Replaces the whole artboards array with this single entry, so any other artboards of doc are
// dropped. doc is taken by value, so the caller's object is left unchanged.
QJsonObject withArtboard(QJsonObject doc, const QJsonObject &artboard)
{
    doc[QStringLiteral("artboards")] = QJsonArray{artboard};
    return doc;
}

// QJsonObject and QJsonArray values are copies, so the change is written back level by level:
// timeline into the array, array into the artboard, artboard into the document.
QJsonObject withFirstTimeline(QJsonObject doc, const QJsonObject &timeline)
{
    QJsonObject a = firstArtboard(doc);
    QJsonArray timelines = a[QStringLiteral("timelines")].toArray();
    timelines[0] = timeline;
    a[QStringLiteral("timelines")] = timelines;
    return withArtboard(doc, a);
}

QJsonObject firstTimeline(const QJsonObject &doc)
{
    return firstArtboard(doc)[QStringLiteral("timelines")].toArray()[0].toObject();
}

// Stores any exception in error instead of letting it leave the coroutine, so QCoro::waitFor
// returns normally and failureOf can inspect what was caught.
QCoro::Task<> catching(QCoro::Task<> task, std::exception_ptr &error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}

// Runs `task` to its end; QCoro's waitFor cannot pass a failure on.
QString failureOf(QCoro::Task<> task)
{
    std::exception_ptr error;
    QCoro::waitFor(catching(std::move(task), error));
    // An empty string means the task finished without throwing. The tests compare it with
    // QString() to show success.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const AnimationFileError &e) {
        return e.message();
    } catch (...) {
        return QStringLiteral("unexpected exception type");
    }
}

void write(const QString &path, const QByteArray &bytes)
{
    // mkpath creates the game's subdirectory, such as game3, because the first write for a game
    // finds no directory there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QVERIFY in this void helper returns only from write. The failure is still recorded against
    // the running test.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class AnimationFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir assets_;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(assets_.isValid());
        // The player tests write their files under this directory and expect the players to read
        // them from there.
        qputenv("TARVO_ASSET_DIR", assets_.path().toLocal8Bit());
    }

    void generatedFilesParse()
    {
        const AnimationFile g1 = AnimationFile::parse(build::animationDocument<Game1>().toJson());
        QCOMPARE(g1.artboards.size(), size_t(1));
        QCOMPARE(g1.artboards[0].wheel.pockets.size(), size_t(10));
        QCOMPARE(g1.artboards[0].band.items.size(), size_t(7));
        const AnimationFile g4 = AnimationFile::parse(build::animationDocument<Game4>().toJson());
        QCOMPARE(g4.artboards[0].wheel.pockets.size(), size_t(38));
        QVERIFY(g4.artboards[0].band.items.empty());
    }

    void malformedFails_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QJsonObject doc = validDocument();
        const auto json = [](const QJsonObject &o) { return QJsonDocument(o).toJson(); };

        QTest::newRow("empty") << QByteArray() << "not valid JSON";
        // left(500) keeps only the first 500 bytes of the serialised document, so the text ends
        // mid-structure and does not parse.
        QTest::newRow("truncated") << json(doc).left(500) << "not valid JSON";
        QTest::newRow("array") << QByteArray("[1,2]") << "not an object";
        // o is reset to doc before each row, so every row differs from the valid document in one
        // top-level field only.
        QJsonObject o = doc;
        o[QStringLiteral("format")] = QStringLiteral("riv");
        QTest::newRow("other format") << json(o) << "not a tarvo-animation document";
        o = doc;
        o[QStringLiteral("version")] = 2;
        QTest::newRow("newer version") << json(o) << "unsupported version 2";
        o = doc;
        o[QStringLiteral("artboards")] = QJsonArray{};
        QTest::newRow("no artboard") << json(o) << "no artboard";
        o = doc;
        o[QStringLiteral("mainArtboard")] = QStringLiteral("Nope");
        QTest::newRow("unknown main artboard") << json(o) << "mainArtboard \"Nope\"";

        // Each artboard row rebuilds a from the first artboard and puts it back with withArtboard,
        // so only the broken field differs.
        QJsonObject a = firstArtboard(doc);
        QJsonObject wheel = a[QStringLiteral("wheel")].toObject();
        wheel[QStringLiteral("pockets")] = QJsonArray{QJsonObject{{"label", "0"}, {"color", "#fff"}}};
        a[QStringLiteral("wheel")] = wheel;
        QTest::newRow("one pocket") << json(withArtboard(doc, a)) << "must hold 2 to 64 pockets";
        a = firstArtboard(doc);
        wheel = a[QStringLiteral("wheel")].toObject();
        QJsonArray pockets = wheel[QStringLiteral("pockets")].toArray();
        pockets[3] = QJsonObject{{"label", "19"}, {"color", "reddish"}};
        wheel[QStringLiteral("pockets")] = pockets;
        a[QStringLiteral("wheel")] = wheel;
        // The expected message names the index of the replaced pocket, pockets[3].
        QTest::newRow("bad colour") << json(withArtboard(doc, a)) << "pockets[3].color is not a colour";
        a = firstArtboard(doc);
        wheel = a[QStringLiteral("wheel")].toObject();
        wheel[QStringLiteral("radius")] = -5;
        a[QStringLiteral("wheel")] = wheel;
        QTest::newRow("negative radius") << json(withArtboard(doc, a)) << "radius is out of range";
        a = firstArtboard(doc);
        a.remove(QStringLiteral("wheel"));
        QTest::newRow("no wheel") << json(withArtboard(doc, a)) << "wheel is not an object";

        // The duplicate row renames the first timeline to "Timeline 3" and expects that name to
        // appear twice, so the valid document must already hold a timeline of that name.
        QJsonObject t = firstTimeline(doc);
        t[QStringLiteral("loop")] = QStringLiteral("bounce");
        QTest::newRow("unknown loop") << json(withFirstTimeline(doc, t)) << "neither oneShot nor loop";
        t = firstTimeline(doc);
        t[QStringLiteral("tracks")] = QJsonArray{build::hold("wheel.wobble", 1)};
        QTest::newRow("unknown property") << json(withFirstTimeline(doc, t)) << "unknown property \"wheel.wobble\"";
        t = firstTimeline(doc);
        t[QStringLiteral("tracks")] = QJsonArray{build::track("wheel.rotation", {build::key(0.5, 1), build::key(0.2, 2)})};
        QTest::newRow("keys back in time") << json(withFirstTimeline(doc, t)) << "goes back in time";
        t = firstTimeline(doc);
        t[QStringLiteral("tracks")] = QJsonArray{build::track("wheel.rotation", {build::key(9, 1)})};
        // A key at t 9 is expected to fall outside the timeline's range. The row before it puts a
        // key at 0.2 after one at 0.5.
        QTest::newRow("key after the end") << json(withFirstTimeline(doc, t)) << "keys[0].t is out of range";
        t = firstTimeline(doc);
        t[QStringLiteral("tracks")] = QJsonArray{build::track("wheel.rotation", {build::key(0, 1, "bouncy")})};
        QTest::newRow("unknown ease") << json(withFirstTimeline(doc, t)) << "unknown ease \"bouncy\"";
        t = firstTimeline(doc);
        t[QStringLiteral("name")] = QStringLiteral("Timeline 3");
        QTest::newRow("duplicate timeline") << json(withFirstTimeline(doc, t)) << "\"Timeline 3\" appears twice";
        t = firstTimeline(doc);
        t[QStringLiteral("duration")] = QStringLiteral("long");
        QTest::newRow("duration not a number") << json(withFirstTimeline(doc, t)) << "duration is not a number";
    }

    void malformedFails()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        try {
            AnimationFile::parse(bytes);
            // Reached only if parse returned. QVERIFY2 uses contains, so each row gives a phrase,
            // and the actual message is printed on a mismatch.
            QFAIL("parsed");
        } catch (const AnimationFileError &e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }

    // A missing or broken file fails initialize cleanly; the next call starts over.
    void playerFailsThenRecovers()
    {
        auto &g3 = Single0riveManager::instance();
        const QString path = assets_.filePath(QStringLiteral("game3/game_3.riv"));
        // The null QByteArray writes nothing, so the first pass runs with no file at all. The
        // second pass writes truncated JSON.
        for (const QByteArray &broken : {QByteArray(), QByteArray("{\"format\":")}) {
            if (!broken.isNull())
                write(path, broken);
            const QString failure = failureOf(g3.initialize());
            // The message carries the path relative to the asset directory, not the temporary
            // directory's full path.
            QVERIFY2(failure.startsWith(QStringLiteral("Cannot load animation file assets/game3/game_3.riv: ")),
                     qPrintable(failure));
            QVERIFY(!g3.isInitialized());
            QVERIFY(!g3.artboard());
            // Only checks that the call returns on a player whose initialize failed.
            g3.playTimeline(QStringLiteral("Timeline 3")); // forgiving before initialisation
        }
        // The same singleton then initializes from a valid file, so a failed attempt leaves
        // nothing behind that blocks a retry.
        write(path, build::animationDocument<Game3>().toJson());
        QCOMPARE(failureOf(g3.initialize()), QString());
        QVERIFY(g3.isInitialized());
        // Idle plus one spin and one flash timeline for each of the 37 numbers 0 to 36.
        QCOMPARE(g3.timelineControllers().names().size(), 1 + 37 + 37);
    }

    // All four are started and finished before the first failure comes out.
    void startUpLoadWaitsForAllThenFails()
    {
        // game3 is still valid from the previous slot. game4 is missing, game2 is valid and game1
        // is not JSON, so two loads fail.
        QFile::remove(assets_.filePath(QStringLiteral("game4/game_4.riv")));
        write(assets_.filePath(QStringLiteral("game2/game_2.riv")), build::animationDocument<Game2>().toJson());
        write(assets_.filePath(QStringLiteral("game1/game_1.riv")), "not json");
        const QString failure = failureOf(loadAndInitializeAllRiveFiles());
        // The reported failure names game4 even though game1 also fails.
        QVERIFY2(failure.contains(QStringLiteral("assets/game4/game_4.riv")), qPrintable(failure));
        // game2 still initializes, so one failure does not stop the other loads.
        QVERIFY(Game2riveManager::instance().isInitialized());
        QVERIFY(!Gam11riveManager::instance().isInitialized());
        QVERIFY(!Double0Game4RiveManager::instance().isInitialized());

        write(assets_.filePath(QStringLiteral("game4/game_4.riv")), build::animationDocument<Game4>().toJson());
        write(assets_.filePath(QStringLiteral("game1/game_1.riv")), build::animationDocument<Game1>().toJson());
        // A second call retries the players that failed before, and now all of them initialize.
        QCOMPARE(failureOf(loadAndInitializeAllRiveFiles()), QString());
        QVERIFY(Gam11riveManager::instance().isInitialized());
        QVERIFY(Double0Game4RiveManager::instance().isInitialized());
    }
};

QTEST_MAIN(AnimationFileTest)
#include "tst_animationfile.moc"
