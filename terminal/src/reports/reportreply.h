#pragma once

#include "net/replyread.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace tarvo {

// Readers of the report reply and of the records it holds. They never throw.

// The ticket records of a successful reply, in the reply's order, each an object; an absent or
// null "data" holds none. A reply that is not an object, or a record that is not one, does not read.
ReplyRead<QJsonArray> readReportReply(const QJsonValue &reply);

// One ticket as the table shows it.
struct ReportRow {
    int sr = 0;
    QString draw, date, play, won, result, ticket;
    QJsonValue bets;
};

struct BetTile {
    QString key;
    QString amount;
};

// A value's text form, or `fallback` when it is absent or null.
QString reportText(const QJsonValue &value, const QString &fallback);
// A date or ISO 8601 date-time text as "dd-MM-yyyy", the calendar date as written; "Invalid" otherwise.
QString formatReportDate(const QJsonValue &value);
// The records last-first, numbered from 1 in that order.
QList<ReportRow> reportRows(const QJsonArray &records);
// "bets" as an object, or as a text holding one; empty when neither. Tiles in the order of the
// numbers (Qt's JSON objects do not keep member order); "00" comes after "36", other keys last.
QList<BetTile> ticketBets(const QJsonValue &bets);

} // namespace tarvo
