/*
 * Reads the report reply into ticket records and turns record fields into the texts the report
 * table and ticket dialog show. readReportReply checks the envelope and each record's shape.
 * reportRows maps records to numbered rows through reportText and formatReportDate, each column
 * with its own fallback. ticketBets orders a ticket's bets into tiles with betKeyLess.
 */
#include "reports/reportreply.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>

namespace tarvo {

namespace {

// Numbers first by value ("00" after "36"), then any other key by its text.
bool betKeyLess(const QString &a, const QString &b)
{
    // Rank 37 puts "00" right after 36; any text that is not a non-negative whole number ranks -1.
    const auto rank = [](const QString &key) -> long long {
        if (key == QLatin1String("00"))
            return 37;
        bool ok = false;
        const long long n = key.toLongLong(&ok);
        return ok && n >= 0 ? n : -1;
    };
    const long long ra = rank(a), rb = rank(b);
    // When exactly one side is a number, the number sorts first: "00", "5", "36" and "x" come out
    // as 5, 36, 00, x.
    if ((ra < 0) != (rb < 0))
        return ra >= 0;
    if (ra >= 0 && ra != rb)
        return ra < rb;
    // Equal ranks such as "7" and "07", or two non-numbers, fall back to plain text order.
    return a < b;
}

} // namespace

ReplyRead<QJsonArray> readReportReply(const QJsonValue &reply)
{
    if (!reply.isObject())
        return UnreadableReply{QStringLiteral("not an object")};
    const QJsonObject envelope = reply.toObject();
    // Only a JSON true counts; 1, "true" or a missing field give Declined, which fetchReport
    // retries.
    if (envelope.value(QLatin1String("success")) != QJsonValue(true))
        return Declined{};
    const QJsonValue data = envelope.value(QLatin1String("data"));
    // An absent or null list is a successful reply with no tickets, not an error.
    if (data.isUndefined() || data.isNull())
        return QJsonArray{};
    if (!data.isArray())
        return UnreadableReply{QStringLiteral("\"data\" is not a list")};
    const QJsonArray records = data.toArray();
    for (const QJsonValue &record : records) {
        if (!record.isObject())
            return UnreadableReply{QStringLiteral("a ticket record is not an object")};
    }
    return records;
}

QString reportText(const QJsonValue &value, const QString &fallback)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return fallback;
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Double: {
        // Qt writes the shortest form that reads back the same: 100, 12.5.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // QJsonDocument serialises only arrays and objects, so the number is wrapped in a
        // one-element array and the brackets are cut off: 12.5 becomes "[12.5]", then "12.5".
        return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
    }
    }
    return fallback;
}

QString formatReportDate(const QJsonValue &value)
{
    static const QString invalid = QStringLiteral("Invalid");
    if (!value.isString())
        return invalid;
    // A date, optionally followed by a time and a zone (ISO 8601, with or without separators).
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,]\d+)?)?)?( ?[zZ]| ?[-+]\d\d(?::?\d\d)?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(value.toString());
    if (!m.hasMatch())
        return invalid;
    // Impossible values such as month 13, or day 31 of a 30-day month, fail isValid and give
    // "Invalid".
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return invalid;
    if (m.capturedLength(4) > 0) {
        // Absent minute or second groups read as 0, so a bare hour such as "T10" means 10:00:00.
        // The zone is matched but never applied, so the printed date is the one written.
        const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(),
                  second = m.captured(6).toInt();
        // 24:00:00 is the end of the day in ISO 8601; anything else must be a clock time.
        const bool endOfDay = hour == 24 && minute == 0 && second == 0;
        // Seconds are clamped to 59, so a leap second of 60 passes.
        if (!endOfDay && !QTime::isValid(hour, minute, std::min(second, 59)))
            return invalid;
    }
    return date.toString(QStringLiteral("dd-MM-yyyy"));
}

QList<ReportRow> reportRows(const QJsonArray &records)
{
    QList<ReportRow> rows;
    rows.reserve(records.size());
    // Walks from the last record, so it becomes row 1: with three records, index 2 gets sr 1 and
    // index 0 gets sr 3.
    for (qsizetype i = records.size() - 1; i >= 0; --i) {
        const QJsonObject record = records.at(i).toObject();
        ReportRow row;
        row.sr = int(rows.size()) + 1;
        row.draw = reportText(record.value(QLatin1String("drawTime")), QStringLiteral("-"));
        row.date = formatReportDate(record.value(QLatin1String("drawDate")));
        row.play = reportText(record.value(QLatin1String("betTotal")), QStringLiteral("0"));
        row.won = reportText(record.value(QLatin1String("winAmount")), QStringLiteral("0"));
        row.result = reportText(record.value(QLatin1String("winner")), QStringLiteral("NA"));
        row.ticket = reportText(record.value(QLatin1String("ticketId")), QStringLiteral("NA"));
        row.bets = record.value(QLatin1String("bets"));
        rows.append(row);
    }
    return rows;
}

QList<BetTile> ticketBets(const QJsonValue &bets)
{
    QJsonObject object;
    if (bets.isObject()) {
        object = bets.toObject();
    } else if (bets.isString()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(bets.toString().toUtf8(), &error);
        // Text that is not valid JSON, or JSON that is not an object, gives no tiles.
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return {};
        object = doc.object();
    } else {
        return {};
    }
    QStringList keys = object.keys();
    std::sort(keys.begin(), keys.end(), betKeyLess);
    QList<BetTile> tiles;
    tiles.reserve(keys.size());
    for (const QString &key : keys)
        tiles.append({key, reportText(object.value(key), QStringLiteral("null"))});
    return tiles;
}

} // namespace tarvo
