/*
 * Writes generated pictures and raw bytes under root_, creating each file's parent folders first
 * and calling fail with the relative name when a save or write falls short.
 */
#include "assetgen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace assetgen {

std::vector<Generator> &generators()
{
    // A function-local static is built on its first call, so it exists whenever it is first
    // reached.
    static std::vector<Generator> list;
    return list;
}

QString Writer::path(const QString &relative) const
{
    const QString full = root_ + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(full).absolutePath());
    return full;
}

void Writer::image(const QString &relative, const QImage &image)
{
    if (!image.save(path(relative)))
        fail(QStringLiteral("cannot write %1").arg(relative));
}

void Writer::bytes(const QString &relative, const QByteArray &data)
{
    QFile f(path(relative));
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        fail(QStringLiteral("cannot write %1").arg(relative));
}

} // namespace assetgen
