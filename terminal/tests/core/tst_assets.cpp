#include "core/assets.h"

#include <QtTest>

using namespace tarvo;

// The asset folder from the executable's folder: beside it in a build tree, under
// ../share/tarvo-terminal/ once installed, wherever the installed tree lies.
class TestAssets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsTheFolderFromTheExecutable_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("build tree") << QStringList{"build/bin/assets"} << "build/bin/assets";
        QTest::newRow("installed") << QStringList{"usr/bin", "usr/share/tarvo-terminal/assets"}
                                   << "usr/share/tarvo-terminal/assets";
        QTest::newRow("beside wins") << QStringList{"usr/bin/assets", "usr/share/tarvo-terminal/assets"}
                                     << "usr/bin/assets";
        // Nothing found: the folder beside, so that a failure names where assets were expected.
        QTest::newRow("none") << QStringList{"usr/bin"} << "usr/bin/assets";
    }
    void findsTheFolderFromTheExecutable()
    {
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &folder : folders)
            QVERIFY(QDir().mkpath(dir.filePath(folder)));
        const QString exeDir = dir.filePath(expected.startsWith(QLatin1String("build")) ? "build/bin" : "usr/bin");
        QCOMPARE(assetRootFor(exeDir), dir.filePath(expected));
    }
};

QTEST_GUILESS_MAIN(TestAssets)
#include "tst_assets.moc"
