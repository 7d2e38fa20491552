/*
 * Supplies the screenshot size rows for data-driven tests and builds the path each picture is
 * written to.
 */
#include "screenshots.h"

#include <QDir>
#include <QTest>

namespace tarvo::test {

void addScreenshotSizes()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1366x768") << QSize(1366, 768);
}

QString screenshotPath(const QString &name, QSize size)
{
    // TARVO_ASSET_DIR is BUILD/bin/assets.
    const QDir out(QStringLiteral(TARVO_ASSET_DIR "/../../screenshots"));
    // mkpath(".") creates the folder itself and also succeeds when it already exists.
    out.mkpath(QStringLiteral("."));
    return out.filePath(QStringLiteral("%1_%2x%3.png").arg(name).arg(size.width()).arg(size.height()));
}

} // namespace tarvo::test
