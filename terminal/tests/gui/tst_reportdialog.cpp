/*
 * Tests the game 1 report dialogs opened over a plain window against a running test backend.
 * initTestCase signs in and places three tickets through the backend's test hooks (pause rounds,
 * confirm a bet, fix the next winner, resume), waiting for each draw, so every case sees the same
 * three rows. Cases record the size of the backend's request log before acting and read the report
 * requests logged after it, and inject failures through /test/fail to drive retries and error
 * dialogs. Open dialogs are found by barrier label among visible ModalLayer children, and cleanup
 * deletes every ModalLayer so each case starts with none.
 */
#include "net/backendorigin.h"
#include "app/config.h"
#include "core/errorlog.h"
#include "awaittask.h"
#include "net/dioclient.h"
#include "net/httpoverrides.h"
#include "widgets/modallayer.h"
#include "reports/ui/reportbuttons.h"
#include "reports/ui/reportbygameid.h"
#include "reports/ui/reportpanels.h"
#include "reports/ui/reporttable.h"
#include "testbackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace tarvo;
using namespace std::chrono_literals;

namespace {
const QString kUser = QStringLiteral("TA2001");
const QString kPassword = QStringLiteral("report-pass-1");
// Passed to getAllData only in the failure cases; the success and retry-timing cases use the
// default policy, whose waits twoFailuresThenAnswerWaitBetweenAttempts measures.
const ReportRetryPolicy kQuick{3, 10ms, 5000ms};

// Day-first format, as the date column of table rows shows it; the request body uses yyyy-MM-dd
// instead.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
}
} // namespace

// The report dialogs opened directly over a window, against the reference backend.
class TestReportDialog : public QObject {
    Q_OBJECT
    test::TestBackend backend_;
    // initTestCase points APPDATA and the error log's executable path inside this folder.
    QTemporaryDir logDir_;
    std::unique_ptr<QWidget> window_;
    QStringList ticketIds_; // oldest first: a win on 7, a loss, a two-number ticket

    // Returns the whole log on every call, so callers keep a start index and look only past it.
    QJsonArray requestLog()
    {
        return backend_.hook("GET", QStringLiteral("/test/requests")).toObject().value("data").toArray();
    }
    // The report requests logged from index `from` on.
    QList<QJsonObject> reportRequests(qsizetype from)
    {
        // Matches on path alone, so both the test's own GETs and the dialog's fetches count, in
        // log order.
        QList<QJsonObject> found;
        const QJsonArray log = requestLog();
        for (qsizetype i = from; i < log.size(); ++i) {
            if (log[i].toObject().value("path").toString() == reportPath(1))
                found << log[i].toObject();
        }
        return found;
    }
    void injectFailure(int status, const QJsonValue &body, int count)
    {
        // Asks the backend to answer the report path's next `count` GETs with `status` and `body`;
        // with a count of 2 the third attempt reaches the real report.
        backend_.hook("POST", QStringLiteral("/test/fail"),
                      {{"method", "GET"},
                       {"path", reportPath(1)},
                       {"status", status},
                       {"body", body},
                       {"count", count}});
    }

    // Places a game 1 ticket while betting is open and fixes the round's winner.
    QString placeTicket(const QJsonObject &bets, int winner)
    {
        for (int i = 0; i < 400; ++i) {
            const int count = backend_.hook("POST", QStringLiteral("/test/pause-rounds"))
                                  .toObject()
                                  .value("data")
                                  .toObject()
                                  .value("countdown")
                                  .toVariant()
                                  .toInt();
            // A bet is confirmed only while the paused countdown is 12 or more; otherwise the
            // clock resumes for 20 ms and the pause is tried again.
            if (count >= 12) {
                const QJsonObject reply =
                    test::awaitTask(
                        DioClient::instance().post(
                            QStringLiteral("/api/game/confirmBet"),
                            QJsonObject{{"bets", bets}, {"gameId", 1}, {"systemId", "report-test"}}))
                        .toObject();
                // The winner is fixed after the ticket is placed and before the clock resumes, so
                // the round this ticket falls in draws `winner`.
                backend_.hook("POST", QStringLiteral("/test/next-winner"),
                              {{"gameId", 1}, {"winningNumber", winner}, {"xValue", 1}});
                backend_.hook("POST", QStringLiteral("/test/resume-rounds"));
                // The ticket id comes from data.ticketId of the confirm reply; a reply without it
                // yields an empty string.
                return reply.value("data").toObject().value("ticketId").toString();
            }
            backend_.hook("POST", QStringLiteral("/test/resume-rounds"));
            QTest::qWait(20);
        }
        return {};
    }

    // Waits until every ticket of game 1 is drawn.
    bool waitUntilDrawn()
    {
        // Up to 200 fetches 50 ms apart; an empty report counts as not drawn, and one record
        // without a "winner" key keeps the whole result false.
        for (int i = 0; i < 200; ++i) {
            const QJsonArray records =
                test::awaitTask(
                    DioClient::instance().get(reportPath(1), reportRequestBody(QDate::currentDate())))
                    .toObject()
                    .value("data")
                    .toArray();
            bool drawn = !records.isEmpty();
            for (const QJsonValue &r : records)
                drawn = drawn && r.toObject().contains("winner");
            if (drawn)
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    // Hidden layers are skipped, so a dialog that was dismissed but not yet deleted no longer
    // counts.
    QList<ModalLayer *> modals(const QString &label) const
    {
        QList<ModalLayer *> found;
        for (ModalLayer *m : window_->findChildren<ModalLayer *>()) {
            if (m->barrierLabel() == label && m->isVisible())
                found << m;
        }
        return found;
    }
    // The one open modal with `label`, once its opening has ended.
    ModalLayer *settled(const QString &label)
    {
        // QTRY macros leave through a plain return on failure, which a function returning a
        // pointer cannot take; the lambda takes it instead and the caller's QVERIFY then sees a
        // null pointer.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(modals(label).size(), 1, 10000); }();
        ModalLayer *m = modals(label).value(0);
        if (m)
            [&] { QTRY_VERIFY(!m->isOpening()); }();
        return m;
    }
    // The cast holds only for layers labelled "Report"; other dialogs carry other panel types.
    ReportTable *tableOf(ModalLayer *m) { return static_cast<ReportPanel *>(m->panel())->table(); }
    void closeAll()
    {
        // Deletes hidden layers too, so dismissed dialogs from one case never reach the next.
        for (ModalLayer *m : window_->findChildren<ModalLayer *>())
            delete m;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // APPDATA is set before anything reads it, with the fake install path kept inside the same
        // temporary folder.
        qputenv("APPDATA", QFile::encodeName(logDir_.filePath(QStringLiteral("appdata"))));
        QDir(logDir_.path()).mkpath(QStringLiteral("install/bin"));
        errorlog::setExecutablePathForTesting(logDir_.filePath(QStringLiteral("install/bin/tarvo-terminal")));
        // Before the start: the running server's fast clock keeps its database busy.
        QVERIFY2(backend_.createRetailer(kUser, kPassword, 5000), qPrintable(backend_.error()));
        QVERIFY2(backend_.start(), qPrintable(backend_.error()));
        setBackendOrigin(backend_.origin());
        // The backend's own CA file is installed for HTTPS, so DioClient can reach its origin.
        config().caFile = backend_.caFile();
        MyHttpOverrides::install(config().caFile);
        // Signs in directly through DioClient; the dialog fetches later made through getAllData
        // rely on this session.
        test::awaitTask(DioClient::instance().post(QStringLiteral("/api/auth/login"),
                                                   QJsonObject{{"username", kUser},
                                                               {"password", kPassword},
                                                               {"systemId", "report-test"},
                                                               {"device", "mobile"}}));

        // Ten on 7 with 7 winning is the win row, shown later as stake 10 and 90 won.
        ticketIds_ << placeTicket({{"7", 10}}, 7);
        QVERIFY(waitUntilDrawn());
        // Twenty on 5 with 3 winning is the loss row, 0 won.
        ticketIds_ << placeTicket({{"5", 20}}, 3);
        QVERIFY(waitUntilDrawn());
        // Two numbers on one ticket, listed in its details by ascending number.
        ticketIds_ << placeTicket({{"2", 20}, {"1", 10}}, 2);
        QVERIFY(waitUntilDrawn());
        QVERIFY(!ticketIds_.contains(QString()));

        // The size is fixed because later checks derive dialog sizes from 1366 × 768.
        window_ = std::make_unique<QWidget>();
        window_->resize(1366, 768);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() { closeAll(); }

    void reportListsTodaysTicketsLastFirst()
    {
        const qsizetype logStart = requestLog().size();
        // getAllData is awaited before the dialog is looked up, so its fetch is finished by then.
        test::awaitTask(ReportByGameId::getAllData(window_.get(), 1));
        ModalLayer *modal = settled(QStringLiteral("Report"));
        QVERIFY(modal);

        const QList<QJsonObject> sent = reportRequests(logStart);
        // A backend that answers at once takes exactly one request, with no retry.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].value("method").toString(), "GET");
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Both dates are today, so the report covers the three tickets placed in initTestCase.
        QCOMPARE(sent[0].value("body").toObject(), (QJsonObject{{"fromDate", day}, {"toDate", day}}));

        // Rows run newest first: rows[0] holds the third ticket and rows[2] the winning first one.
        const QList<ReportRow> rows = tableOf(modal)->rows();
        QCOMPARE(rows.size(), 3);
        const QStringList win = ReportByGameId::dataRow(rows[2]);
        const QStringList loss = ReportByGameId::dataRow(rows[1]);
        QCOMPARE(ReportByGameId::dataRow(rows[0]).at(6), ticketIds_[2]);
        // From column 2 on: date, stake, amount won, winning number, ticket id.
        QCOMPARE(loss.mid(2), (QStringList{today(), "20", "0", "3", ticketIds_[1]}));
        QCOMPARE(win.mid(2), (QStringList{today(), "10", "90", "7", ticketIds_[0]}));
        // Column 0 numbers the rows, so the third row reads "3".
        QCOMPARE(win.at(0), "3");
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d")).match(win.at(1)).hasMatch());

        // Sizes follow the window: 85 % wide, at most 65 % high.
        QCOMPARE(modal->panel()->width(), qRound(1366 * 0.85));
        // 768 × 0.65 = 499.2, truncated to 499 as the upper bound.
        QVERIFY(modal->panel()->height() <= int(768 * 0.65));
    }

    void ticketTapShowsItsBetsAndCloseButtonsClose()
    {
        test::awaitTask(ReportByGameId::getAllData(window_.get(), 1));
        ModalLayer *report = settled(QStringLiteral("Report"));
        QVERIFY(report);
        ReportTable *table = tableOf(report);
        // Box 0 belongs to the newest ticket, the two-number one.
        QTest::mouseClick(table, Qt::LeftButton, {}, table->ticketBox(0).center().toPoint());
        ModalLayer *details = settled(QStringLiteral("Ticket Details"));
        QVERIFY(details);
        auto *panel = static_cast<TicketDetailsPanel *>(details->panel());
        QCOMPARE(panel->title(), "Ticket: " + ticketIds_[2]);
        QStringList texts;
        for (const BetTile &tile : panel->tilesView()->tiles())
            texts << ReportByGameId::betTileText(tile);
        // The bets were placed as 2 then 1, yet the tiles list them by number.
        QCOMPARE(texts, (QStringList{"No. 1 : ₹10", "No. 2 : ₹20"}));
        // (1366 × 0.9 − 40) / 3.2 = 371.6875 per tile, with the 8-pixel gap checked next.
        QCOMPARE(panel->tilesView()->tileRect(0).width(), (1366 * 0.9 - 40) / 3.2);
        QCOMPARE(panel->tilesView()->tileRect(1).left() - panel->tilesView()->tileRect(0).right(), 8.0);

        // The details close button closes only its own dialog; the report under it stays.
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(modals(QStringLiteral("Ticket Details")).size(), 0);
        QCOMPARE(modals(QStringLiteral("Report")).size(), 1);
        QTest::mouseClick(static_cast<ReportPanel *>(report->panel())->closeIcon(), Qt::LeftButton);
        QTRY_COMPARE(modals(QStringLiteral("Report")).size(), 0);
    }

    void betsAsObjectOrTextShowTheSameTiles()
    {
        // A holds bets as an object, B the same bets as JSON text in another key order, C
        // unreadable text, D no bets, and E no bets field at all with an unparsable date.
        const QJsonArray records{
            QJsonObject{{"ticketId", "A"}, {"bets", QJsonObject{{"10", 5}, {"3", 2.5}}}},
            QJsonObject{{"ticketId", "B"}, {"bets", QStringLiteral("{\"3\": 2.5, \"10\": 5}")}},
            QJsonObject{{"ticketId", "C"}, {"bets", "not json"}},
            QJsonObject{{"ticketId", "D"}, {"bets", QJsonObject{}}},
            QJsonObject{{"ticketId", "E"}, {"drawDate", "someday"}}};
        ModalLayer *report = ReportByGameId::showReports(window_.get(), records);
        QTRY_VERIFY(!report->isOpening());
        ReportTable *table = tableOf(report);
        // E comes first because rows run in reverse; its unparsable date shows "Invalid" and its
        // missing winner "NA".
        QCOMPARE(ReportByGameId::dataRow(table->rows()[0]),
                 (QStringList{"1", "-", "Invalid", "0", "0", "NA", "E"}));

        QList<QStringList> shown;
        // With five records reversed, rows 4 and 3 are A and B.
        for (int row : {4, 3}) { // A, then B
            QTest::mouseClick(table, Qt::LeftButton, {}, table->ticketBox(row).center().toPoint());
            ModalLayer *details = settled(QStringLiteral("Ticket Details"));
            QVERIFY(details);
            QStringList texts;
            for (const BetTile &tile :
                 static_cast<TicketDetailsPanel *>(details->panel())->tilesView()->tiles())
                texts << ReportByGameId::betTileText(tile);
            shown << texts;
            details->dismiss();
            QTRY_COMPARE(modals(QStringLiteral("Ticket Details")).size(), 0);
        }
        // Sorted numerically, 3 comes before 10, though in string order "10" sorts first.
        QCOMPARE(shown[0], (QStringList{"No. 3 : ₹2.5", "No. 10 : ₹5"}));
        QCOMPARE(shown[1], shown[0]);

        // None of these opens a details dialog, so the report's layer stays the only one.
        for (int row : {0, 1, 2}) { // E without bets, D empty, C unreadable
            QTest::mouseClick(table, Qt::LeftButton, {}, table->ticketBox(row).center().toPoint());
            QTest::qWait(50);
            QCOMPARE(window_->findChildren<ModalLayer *>().size(), 1);
        }
    }

    void anEmptyReportShowsTheHeadingsOnly()
    {
        ModalLayer *report = ReportByGameId::showReports(window_.get(), {});
        QCOMPARE(tableOf(report)->rows().size(), 0);
        // Only the heading row is left: qCeil(768 × 0.06) = qCeil(46.08) = 47.
        QCOMPARE(tableOf(report)->height(), qCeil(768 * 0.06));
    }

    void aTapOutsideTheDialogClosesIt()
    {
        ModalLayer *report = ReportByGameId::showReports(window_.get(), {});
        QTRY_VERIFY(!report->isOpening());
        // A click inside the panel leaves the dialog open.
        QTest::mouseClick(report->panel(), Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(modals(QStringLiteral("Report")).size(), 1);
        // Only a click on the layer around the panel closes it.
        QTest::mouseClick(report, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE(modals(QStringLiteral("Report")).size(), 0);
    }

    // Runs the default policy, so the real waits between attempts show in the log.
    void twoFailuresThenAnswerWaitBetweenAttempts()
    {
        const qsizetype logStart = requestLog().size();
        // Two failures, so the third request gets the real report and the dialog opens.
        injectFailure(500, QJsonObject{{"success", false}, {"message", "down"}}, 2);
        test::awaitTask(ReportByGameId::getAllData(window_.get(), 1));
        QVERIFY(settled(QStringLiteral("Report")));

        const QList<QJsonObject> sent = reportRequests(logStart);
        QCOMPARE(sent.size(), 3);
        auto at = [&](int i) {
            // The log stamps each request with an ISO time in milliseconds.
            return QDateTime::fromString(sent[i].value("time").toString(), Qt::ISODateWithMs);
        };
        QVERIFY2(at(0).msecsTo(at(1)) >= 800, qPrintable(QString::number(at(0).msecsTo(at(1)))));
        // The second wait is at least twice the first: 800 ms, then 1600 ms.
        QVERIFY2(at(1).msecsTo(at(2)) >= 1600, qPrintable(QString::number(at(1).msecsTo(at(2)))));
    }

    void failuresShowTheirErrorDialog_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("attempts");
        const QString network = QStringLiteral("Network Error");
        const QString networkText = QStringLiteral("Unable to fetch data. Please try again later.");
        // success false with status 200 counts as a failure and is retried like a 5xx.
        QTest::newRow("success false three times")
            << 200 << QJsonValue(QJsonObject{{"success", false}}) << 3 << network << networkText << 3;
        QTest::newRow("server error three times")
            << 503 << QJsonValue(QJsonObject{{"success", false}, {"message", "busy"}}) << 3 << network
            << networkText << 3;
        // A readable reply whose data is not a list is not retried: one attempt, a plain "Error".
        QTest::newRow("unreadable data")
            << 200 << QJsonValue(QJsonObject{{"success", true}, {"data", "rows"}}) << 1 << "Error"
            << "An unexpected error occurred." << 1;
        QTest::newRow("record not an object")
            << 200 << QJsonValue(QJsonObject{{"success", true}, {"data", QJsonArray{1}}}) << 1 << "Error"
            << "An unexpected error occurred." << 1;
    }
    void failuresShowTheirErrorDialog()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(int, count);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(int, attempts);

        const qsizetype logStart = requestLog().size();
        injectFailure(status, body, count);
        // With kQuick the three retried attempts run quickly, well inside settled's 10 s wait.
        test::awaitTask(ReportByGameId::getAllData(window_.get(), 1, kQuick));
        ModalLayer *error = settled(QStringLiteral("Error"));
        QVERIFY(error);
        auto *panel = static_cast<ErrorPanel *>(error->panel());
        QCOMPARE(panel->title(), title);
        QCOMPARE(panel->message(), message);
        QCOMPARE(reportRequests(logStart).size(), attempts);
        // A failed fetch shows the error dialog in place of the report.
        QCOMPARE(modals(QStringLiteral("Report")).size(), 0);

        QTest::mouseClick(panel->okButton(), Qt::LeftButton);
        QTRY_COMPARE(modals(QStringLiteral("Error")).size(), 0);
    }

    void nothingAnsweringIsANetworkError()
    {
        const QString origin = backendOrigin();
        // Nothing answers on this local port, so every attempt fails to connect.
        setBackendOrigin(QStringLiteral("https://127.0.0.1:9"));
        test::awaitTask(ReportByGameId::getAllData(window_.get(), 1, kQuick));
        // The origin is restored right after the fetch ends, before any check can return early
        // from the case.
        setBackendOrigin(origin);
        ModalLayer *error = settled(QStringLiteral("Error"));
        QVERIFY(error);
        QCOMPARE(static_cast<ErrorPanel *>(error->panel())->title(), "Network Error");
    }

    void aScreenClosedDuringTheFetchGetsNoDialog()
    {
        auto *screen = new QWidget(window_.get());
        injectFailure(500, QJsonObject{{"success", false}}, 1);
        // The fetch starts over `screen`, which is deleted before it finishes.
        QCoro::Task<> fetching = ReportByGameId::getAllData(screen, 1, kQuick);
        delete screen;
        test::awaitTask(std::move(fetching));
        QTest::qWait(50);
        // No dialog appears anywhere under the window once its screen is gone.
        QCOMPARE(window_->findChildren<ModalLayer *>().size(), 0);
    }
};

QTEST_MAIN(TestReportDialog)
#include "tst_reportdialog.moc"
