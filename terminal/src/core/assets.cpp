#include "core/assets.h"

#include <QFileInfo>

namespace tarvo {

QString assetRoot()
{
    const QByteArray overridden = qgetenv("TARVO_ASSET_DIR");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    static const QString root =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath() +
        QStringLiteral("/assets");
    return root;
}

QString assetPath(const QString &relative)
{
    QString rest = relative;
    if (rest.startsWith(QLatin1String("assets/")))
        rest = rest.mid(7);
    return assetRoot() + QLatin1Char('/') + rest;
}

} // namespace tarvo
