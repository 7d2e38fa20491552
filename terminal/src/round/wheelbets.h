#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

namespace tarvo {

// Stakes of a wheel game: number text -> whole rupees, in the order of the first stake.
// Only amounts above 0 are kept.
class WheelBets {
public:
    using Entry = std::pair<QString, int>;

    WheelBets() = default;
    WheelBets(std::initializer_list<Entry> entries);

    int value(const QString &number) const; // 0 when absent
    bool contains(const QString &number) const;
    // A new number goes to the end; an amount of 0 or less removes the entry.
    void set(const QString &number, int amount);
    void remove(const QString &number);

    int total() const;
    bool isEmpty() const { return entries_.isEmpty(); }
    qsizetype size() const { return entries_.size(); }
    const QList<Entry> &entries() const { return entries_; }

    // The form of a ticket's "bets" and of a live bet delta.
    QJsonObject toJson() const;

    bool operator==(const WheelBets &other) const = default;

private:
    QList<Entry> entries_;
};

// The ten numbers of the wheel, as the number pad writes them.
bool isWheelNumber(const QString &number);

} // namespace tarvo
