#pragma once

#include "core/games.h"
#include "net/replyread.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo {

// Readers of the round services' replies. Each reads a reply whole and returns what it says, so
// that nothing is applied from a reply that turns out not to read. They never throw.

// One result of the last draws. The roulette games do not keep the x-value.
template <class G>
struct Last10Result {
    QString winner;
    bool operator==(const Last10Result &) const = default;
};
template <WheelGame G>
struct Last10Result<G> {
    int xValue = 1;
    QString winner;
    bool operator==(const Last10Result &) const = default;
};

// "data" as a list of result records; one record that breaks a type rule spoils the reply.
template <class G>
ReplyRead<QList<Last10Result<G>>> readLast10Reply(const QJsonValue &reply);

struct DrawTimeDate {
    QString drawTime;
    QString drawDate;
};
ReplyRead<DrawTimeDate> readDrawTimeReply(const QJsonValue &reply);

struct XValueCounts {
    int count2X = 0;
    int count3X = 0;
    int count4X = 0;
};
ReplyRead<XValueCounts> readXValueCountReply(const QJsonValue &reply);

// The last ticket is not claimed yet: what it won (0 or less: a loss) and its id.
struct LastBetOpen {
    QString winAmount;
    QString ticketId;
};
// The last ticket was already claimed.
struct LastBetClaimed {};
// A reply that reads but changes nothing.
struct LastBetNoChange {};
using LastBetRead = std::variant<LastBetOpen, LastBetClaimed, LastBetNoChange, UnreadableReply>;
LastBetRead readLastBetReply(const QJsonValue &reply);

// "success" is true: the backend took the stakes. Fields that do not read stay empty and are
// named in `unread`; the ticket is accepted all the same.
struct TicketAccepted {
    std::optional<double> balance;
    std::optional<QString> ticketId;
    QStringList unread;
};
using TicketRead = std::variant<TicketAccepted, Declined, UnreadableReply>;
TicketRead readTicketReply(const QJsonValue &reply);

// A claim that paid: the new balance.
struct ClaimPaid {
    double balance = 0;
};
ReplyRead<ClaimPaid> readClaimReply(const QJsonValue &reply);

extern template ReplyRead<QList<Last10Result<Game1>>> readLast10Reply<Game1>(const QJsonValue &);
extern template ReplyRead<QList<Last10Result<Game2>>> readLast10Reply<Game2>(const QJsonValue &);
extern template ReplyRead<QList<Last10Result<Game3>>> readLast10Reply<Game3>(const QJsonValue &);
extern template ReplyRead<QList<Last10Result<Game4>>> readLast10Reply<Game4>(const QJsonValue &);

} // namespace tarvo
