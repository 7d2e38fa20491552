/*
 * Fetches one game's report for one day, retrying failed attempts, and reduces them to a single
 * outcome. Each attempt GETs the report path with a body whose fromDate and toDate are both that
 * day, then reads the reply with readReportReply. HTTP failures and declined replies wait and
 * retry. An unreadable reply is thrown past the retry loop, so it ends the fetch at once as
 * UnexpectedError.
 */
#include "reports/reportdata.h"

#include "core/errorlog.h"
#include "net/dioclient.h"
#include "net/httpexception.h"

#include <QCoroTimer>
#include <QTimer>

namespace tarvo {

namespace {

const QString kSource = QStringLiteral("ReportByGameId.getAllData");

struct UnreadableReportReply : Error {
    explicit UnreadableReportReply(const QString &what)
        : Error(QStringLiteral("Unreadable report reply: ") + what, 1)
    {
    }
};

} // namespace

QString reportPath(int gameId)
{
    return QStringLiteral("/api/game/getReportsByGameId/%1/").arg(gameId);
}

QJsonObject reportRequestBody(const QDate &today)
{
    // The same day is both bounds, so the request covers that one calendar day.
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    return {{QStringLiteral("fromDate"), day}, {QStringLiteral("toDate"), day}};
}

QCoro::Task<ReportFetch> fetchReport(int gameId, QDate today, ReportRetryPolicy policy)
{
    ReportFetch result;
    const QString path = reportPath(gameId);
    const QJsonObject body = reportRequestBody(today);
    RequestOptions options;
    options.receiveTimeoutMs = int(policy.receiveTimeout.count());
    try {
        // With attempts of zero or less the loop never runs, so the outcome is NetworkError with
        // attempts left at 0.
        for (int attempt = 1; attempt <= policy.attempts; ++attempt) {
            result.attempts = attempt;
            QString failure;
            try {
                const QJsonValue reply = co_await DioClient::instance().get(path, body, options);
                auto read = readReportReply(reply);
                if (auto *records = std::get_if<QJsonArray>(&read)) {
                    result.records = std::move(*records);
                    result.outcome = ReportFetch::Outcome::Loaded;
                    co_return result;
                }
                // The inner catch takes only HttpException, so this exception skips the remaining
                // attempts and lands in the outer catch(...).
                if (const auto *unreadable = std::get_if<UnreadableReply>(&read))
                    throw UnreadableReportReply(unreadable->reason);
                failure = QStringLiteral("the reply's \"success\" is not true");
            } catch (const HttpException &e) {
                failure = e.message();
            }
            if (attempt == policy.attempts) {
                logError(QStringLiteral("Report of game %1 not loaded after %2 attempts; last: %3")
                             .arg(gameId)
                             .arg(attempt)
                             .arg(failure),
                         kSource);
                break;
            }
            // A precise timer: a coarse one may end the wait up to 5 % early.
            QTimer wait;
            wait.setTimerType(Qt::PreciseTimer);
            wait.setSingleShot(true);
            // With the default policy the waits are 400 ms × 2 = 800 ms after the first failure
            // and 400 ms × 4 = 1600 ms after the second; the third failure logs and stops instead
            // of waiting.
            wait.start(policy.delayAfter(attempt));
            co_await wait;
        }
        result.outcome = ReportFetch::Outcome::NetworkError;
    } catch (...) {
        logException(std::current_exception(), kSource);
        result.outcome = ReportFetch::Outcome::UnexpectedError;
        result.records = {};
    }
    co_return result;
}

} // namespace tarvo
