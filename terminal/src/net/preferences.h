#pragma once

#include <QString>

#include <optional>

namespace tarvo {

// The key/value preferences store. The session token ("token") is kept where only the
// current user can read it.
class Preferences {
public:
    static Preferences &instance();

    std::optional<QString> getString(const QString &key) const;
    void setString(const QString &key, const QString &value);
    std::optional<bool> getBool(const QString &key) const;
    void setBool(const QString &key, bool value);
    void remove(const QString &key);
    // Removes every key. Throws on a failure to write.
    void clear();
    QStringList keys() const;
};

} // namespace tarvo
