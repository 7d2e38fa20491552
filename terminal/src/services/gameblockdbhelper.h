#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tarvo {

// The open "games.db": statements run one after the other, in the order issued, on the store's
// own thread, so the user-interface thread never waits for the disk.
class GameBlockDatabase;

// Remembers per game a win not yet taken ("game1".."game4" -> winning number [, x-value]), so
// the block survives a restart. Failures (an unreadable or corrupt file, a failed statement)
// complete the operation with a tarvo::Error.
class GameBlockDBHelper {
public:
    static constexpr int kSchemaVersion = 3;

    // The cached connection; the first call opens it, and calls overlapping that open share it.
    static QCoro::Task<std::shared_ptr<GameBlockDatabase>> database();
    // Opens "games.db" in the application support folder, creating or upgrading the table.
    static QCoro::Task<std::shared_ptr<GameBlockDatabase>> initDB();

    static QCoro::Task<std::optional<QString>> getGameValue(QString key);
    static QCoro::Task<std::optional<QString>> getGameXValue(QString key);
    // Replaces the key's row as a whole: without an x-value the row's xvalue is NULL.
    static QCoro::Task<> setGameValue(QString key, QString value, std::optional<QString> xValue = std::nullopt);
    static QCoro::Task<> deleteByKey(QString key);

    // Inspection: the open connection's "PRAGMA synchronous" (2 is FULL).
    static QCoro::Task<int> synchronousSetting();

    static QString databasePath();
    // Tests keep the file in a folder of their own; an empty path restores the default.
    // Drops the cached connection (waiting for its statements to finish).
    static void setDirectoryForTesting(const QString &directory);
};

} // namespace tarvo
