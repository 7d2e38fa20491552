#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>

namespace tarvo {

namespace report {
inline constexpr int kAttempts = 3;
// The wait after the n-th failed attempt is kRetryBase × 2^n.
inline constexpr std::chrono::milliseconds kRetryBase{400};
inline constexpr std::chrono::milliseconds kReceiveTimeout{5000};

inline const QString kNetworkErrorTitle = QStringLiteral("Network Error");
inline const QString kNetworkErrorMessage = QStringLiteral("Unable to fetch data. Please try again later.");
inline const QString kUnexpectedErrorTitle = QStringLiteral("Error");
inline const QString kUnexpectedErrorMessage = QStringLiteral("An unexpected error occurred.");
} // namespace report

// How a report is fetched; tests shorten the waits.
struct ReportRetryPolicy {
    int attempts = report::kAttempts;
    std::chrono::milliseconds retryBase = report::kRetryBase;
    std::chrono::milliseconds receiveTimeout = report::kReceiveTimeout;

    std::chrono::milliseconds delayAfter(int failedAttempts) const
    {
        return retryBase * (1 << failedAttempts);
    }
};

struct ReportFetch {
    enum class Outcome { Loaded, NetworkError, UnexpectedError };
    Outcome outcome = Outcome::UnexpectedError;
    QJsonArray records; // the reply's ticket records, in the reply's order, each an object
    int attempts = 0;
};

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

QString reportPath(int gameId);
QJsonObject reportRequestBody(const QDate &today);

// GET the day's report with up to `policy.attempts` attempts and timer waits between them.
// HTTP failures and unsuccessful replies are retried; an unreadable reply ends at once.
QCoro::Task<ReportFetch> fetchReport(int gameId, QDate today, ReportRetryPolicy policy = {});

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
