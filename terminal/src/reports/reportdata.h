#pragma once

#include "reports/reportreply.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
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

QString reportPath(int gameId);
QJsonObject reportRequestBody(const QDate &today);

// GET the day's report with up to `policy.attempts` attempts and timer waits between them.
// HTTP failures and unsuccessful replies are retried; an unreadable reply ends at once.
QCoro::Task<ReportFetch> fetchReport(int gameId, QDate today, ReportRetryPolicy policy = {});

} // namespace tarvo
