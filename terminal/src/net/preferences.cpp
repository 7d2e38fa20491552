/*
 * Keeps a JSON object of preferences in memory, filled lazily from one file on the first read or
 * write. Every change goes through store, which replaces the whole file and updates the memory
 * copy only after the write commits. Getters return nullopt when a key is missing or holds another
 * JSON type. A file that does not parse as an object is renamed aside, and the store starts empty.
 */
#include "net/preferences.h"

#include "core/errorlog.h"
#include "core/error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace tarvo {

namespace {

constexpr auto kFileName = "preferences.json";
constexpr QFileDevice::Permissions kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kFolderMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QLatin1Char('/')
           + QLatin1String(kFileName);
}

} // namespace

Preferences &Preferences::instance()
{
    // Built on first call, with the path of the user's configuration location at that moment.
    static Preferences prefs(defaultPath());
    return prefs;
}

Preferences::Preferences(QString filePath) : path_(std::move(filePath)) {}

void Preferences::load() const
{
    // Marked loaded before reading, so a missing, unreadable or corrupt file is tried only once
    // per store object and later calls use what memory holds.
    if (loaded_)
        return;
    loaded_ = true;
    QFile file(path_);
    if (!file.exists())
        return;
    // An existing file that cannot be opened is logged and left in place; the values stay empty
    // for this run.
    if (!file.open(QIODevice::ReadOnly)) {
        logError(QStringLiteral("Cannot read the preferences file: %1").arg(file.errorString()),
                 QStringLiteral("Preferences.load"));
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        values_ = doc.object();
        return;
    }
    // Keep the unreadable file aside instead of overwriting it with the next change.
    const QString aside = path_ + QStringLiteral(".corrupt-")
                          + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    QFile::rename(path_, aside);
    logError(QStringLiteral("The preferences file is not a JSON object; it was moved to %1 and the "
                            "preferences start empty")
                 .arg(aside),
             QStringLiteral("Preferences.load"));
}

void Preferences::store(const QJsonObject &values)
{
    const QFileInfo info(path_);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create the preferences folder %1").arg(folder));
    // The folder mode is set even when the folder already existed, so a wider mode is narrowed
    // again on each write.
    if (!QFile::setPermissions(folder, kFolderMode))
        throw Error(QStringLiteral("Cannot restrict the preferences folder %1").arg(folder));

    // QSaveFile writes a temporary file and renames it over the path only on commit, so a failed
    // write leaves the old file intact.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot write the preferences file: %1").arg(file.errorString()));
    // Restricted before any byte is written, so the token is never readable by others.
    if (!file.setPermissions(kFileMode)) {
        file.cancelWriting();
        throw Error(QStringLiteral("Cannot restrict the preferences file %1").arg(path_));
    }
    file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
    if (!file.commit())
        throw Error(QStringLiteral("Cannot write the preferences file: %1").arg(file.errorString()));
    // Memory follows the file only after a successful commit; every throw above leaves values_ as
    // it was.
    values_ = values;
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    load();
    const QJsonValue v = values_.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

void Preferences::setString(const QString &key, const QString &value)
{
    load();
    QJsonObject next = values_;
    next.insert(key, value);
    store(next);
}

std::optional<bool> Preferences::getBool(const QString &key) const
{
    load();
    const QJsonValue v = values_.value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

void Preferences::setBool(const QString &key, bool value)
{
    load();
    QJsonObject next = values_;
    next.insert(key, value);
    store(next);
}

void Preferences::remove(const QString &key)
{
    load();
    // A missing key writes nothing, so removing it never touches the file.
    if (!values_.contains(key))
        return;
    QJsonObject next = values_;
    next.remove(key);
    store(next);
}

void Preferences::clear()
{
    load();
    store(QJsonObject());
}

QStringList Preferences::keys() const
{
    load();
    return values_.keys();
}

} // namespace tarvo
