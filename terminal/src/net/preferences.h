#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo {

// The key/value preferences store. The session token ("token") is kept where only the
// current user can read it: a JSON file with mode 0600 in a folder with mode 0700 under the
// user's configuration location, replaced atomically on every change.
class Preferences {
public:
    static Preferences &instance();
    // A store in `filePath` (tests); instance() uses the user's configuration location.
    explicit Preferences(QString filePath);

    QString filePath() const { return path_; }

    std::optional<QString> getString(const QString &key) const;
    // The setters and remove throw Error when the file cannot be written; the value in
    // memory is then unchanged.
    void setString(const QString &key, const QString &value);
    std::optional<bool> getBool(const QString &key) const;
    void setBool(const QString &key, bool value);
    void remove(const QString &key);
    // Removes every key. Throws on a failure to write.
    void clear();
    QStringList keys() const;

private:
    void load() const;
    void store(const QJsonObject &values);

    QString path_;
    mutable bool loaded_ = false;
    mutable QJsonObject values_;
};

} // namespace tarvo
