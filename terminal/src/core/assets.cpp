/*
 * Resolves asset names to absolute paths under a folder found from the executable, unless an
 * environment variable names one.
 */
#include "core/assets.h"

#include <QDir>
#include <QFileInfo>

namespace tarvo {

QString assetRootFor(const QString &executableDir)
{
    const QString beside = executableDir + QStringLiteral("/assets");
    if (QFileInfo(beside).isDir())
        return beside;
    // For /opt/t/bin this is /opt/t/share/tarvo-terminal/assets; when neither folder exists the
    // one beside is returned.
    const QString installed =
        QDir::cleanPath(executableDir + QStringLiteral("/../share/tarvo-terminal/assets"));
    return QFileInfo(installed).isDir() ? installed : beside;
}

QString assetRoot()
{
    const QByteArray overridden = qgetenv("TARVO_ASSET_DIR");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    // Worked out once per process; the override above is read on every call.
    static const QString root = assetRootFor(
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath());
    return root;
}

QString assetPath(const QString &relative)
{
    QString rest = relative;
    // Drops the 7-character prefix, so "assets/game1/x.riv" becomes the root plus "/game1/x.riv".
    if (rest.startsWith(QLatin1String("assets/")))
        rest = rest.mid(7);
    return assetRoot() + QLatin1Char('/') + rest;
}

} // namespace tarvo
