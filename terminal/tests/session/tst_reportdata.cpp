/*
 * Checks the report helpers from reports/reportdata.h without any network. It covers the request
 * path and body, the retry policy defaults, and how a reply is sorted into records, a refusal or
 * an unreadable reply. It also covers how dates are shown, how records become numbered rows with
 * fallbacks, and how a ticket's bets become key=amount tiles. Data-driven cases pair a _data slot,
 * which fills the table, with a slot of the same name, which fetches each row and compares.
 */
#include "reports/reportdata.h"

#include <QJsonDocument>
#include <QTest>

using namespace tarvo;

// Declares QJsonValue as a metatype for the QJsonValue columns of formatDate_data and bets_data.
Q_DECLARE_METATYPE(QJsonValue)

namespace {
// Text that fails to parse, or that parses to an object, yields an empty array, because
// QJsonDocument::array() is empty for anything but an array.
QJsonArray parseArray(const char *json)
{
    return QJsonDocument::fromJson(json).array();
}
} // namespace

// Reading the report reply: texts, dates, order and bets.
class TestReportData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A report covers a single day: both ends of the range are the given date in yyyy-MM-dd form,
    // and the game id goes into the path.
    void requestIsTodayToToday()
    {
        QCOMPARE(reportPath(6), QStringLiteral("/api/game/getReportsByGameId/6/"));
        const QJsonObject body = reportRequestBody(QDate(2024, 3, 7));
        QCOMPARE(body, (QJsonObject{{"fromDate", "2024-03-07"}, {"toDate", "2024-03-07"}}));
    }

    // Checks the defaults: three attempts, 800 ms after the first failure doubling to 1600 ms
    // after the second, and a 5000 ms receive timeout.
    void waitsDoubleAfterEachFailure()
    {
        const ReportRetryPolicy policy;
        QCOMPARE(policy.attempts, 3);
        QCOMPARE(policy.delayAfter(1), std::chrono::milliseconds(800));
        QCOMPARE(policy.delayAfter(2), std::chrono::milliseconds(1600));
        QCOMPARE(policy.receiveTimeout, std::chrono::milliseconds(5000));
    }

    // Records keep reply order (ticket 2 before 1). Absent or null data reads as no records. Only
    // the boolean true counts as success, so the text "true" is declined. A top-level list, data
    // that is an object, or any record that is not an object makes the reply unreadable.
    void reply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("read"); // records: their ticket ids; else "declined" or "unreadable"
        QTest::newRow("records in order") << QByteArray(R"({"success":true,"data":[{"ticketId":"2"},{"ticketId":"1"}]})")
                                          << "2,1";
        QTest::newRow("no data") << QByteArray(R"({"success":true})") << "";
        QTest::newRow("null data") << QByteArray(R"({"success":true,"data":null})") << "";
        QTest::newRow("success false") << QByteArray(R"({"success":false,"data":[]})") << "declined";
        QTest::newRow("success as text") << QByteArray(R"({"success":"true","data":[]})") << "declined";
        QTest::newRow("not an object") << QByteArray(R"([{"ticketId":"1"}])") << "unreadable";
        QTest::newRow("data not a list") << QByteArray(R"({"success":true,"data":{"ticketId":"1"}})") << "unreadable";
        QTest::newRow("record not an object") << QByteArray(R"({"success":true,"data":[{},3]})") << "unreadable";
    }

    void reply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, read);
        const QJsonDocument doc = QJsonDocument::fromJson(reply);
        // The top-level shape is passed on as is, so readReportReply itself must reject the list
        // in "not an object".
        const auto result = readReportReply(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
        if (const auto *records = std::get_if<QJsonArray>(&result)) {
            QStringList ids;
            for (const QJsonValue &record : *records)
                ids << record.toObject().value("ticketId").toString();
            // An empty record list joins to "", which is what "no data" and "null data" expect.
            QCOMPARE(ids.join(','), read);
        } else {
            // Any alternative other than a record list or Declined counts as unreadable.
            QCOMPARE(std::holds_alternative<Declined>(result) ? "declined" : "unreadable", read);
        }
    }

    // Shown dates are dd-MM-yyyy. Plain dates, ISO date-times with Z or an offset, a space
    // separator and the compact basic form are read. Absent, null, numbers, free text, impossible
    // days or hours, and day-first text all give "Invalid".
    void formatDate_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date") << QJsonValue("2024-01-31") << "31-01-2024";
        QTest::newRow("utc date-time") << QJsonValue("2023-01-31T23:59:59.123Z") << "31-01-2023";
        // The date is kept as written rather than converted: 00:30 at +05:30 is still 30 January
        // in UTC, yet 31-01-2024 is expected.
        QTest::newRow("offset date-time keeps its own date")
            << QJsonValue("2024-01-31T00:30:00+05:30") << "31-01-2024";
        QTest::newRow("space separator") << QJsonValue("2024-12-05 10:15") << "05-12-2024";
        QTest::newRow("compact") << QJsonValue("20240131T101500") << "31-01-2024";
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "Invalid";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "Invalid";
        QTest::newRow("number") << QJsonValue(20240131) << "Invalid";
        QTest::newRow("garbage") << QJsonValue("yesterday") << "Invalid";
        QTest::newRow("no such day") << QJsonValue("2023-02-30") << "Invalid";
        QTest::newRow("no such hour") << QJsonValue("2024-01-31T25:00:00Z") << "Invalid";
        QTest::newRow("day-first text") << QJsonValue("31-01-2024") << "Invalid";
    }
    void formatDate()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, shown);
        QCOMPARE(formatReportDate(value), shown);
    }

    // Input order is 11, 12, then an empty record. Rows come out last first, with sr counting 1,
    // 2, 3 in output order. The empty record shows every fallback. A numeric ticketId and winner
    // are shown as text, 12.5 keeps its fraction, and a date-time drawDate shows only its date.
    void rowsAreLastFirstWithFallbacks()
    {
        const QList<ReportRow> rows = reportRows(parseArray(R"([
            {"ticketId": "11", "drawTime": "10:15", "drawDate": "2024-05-02", "betTotal": 30, "winAmount": 0,
             "winner": "4", "bets": {"1": 10}},
            {"ticketId": 12, "drawTime": "10:30", "drawDate": "2024-05-02T10:30:00Z", "betTotal": 12.5,
             "winAmount": 90, "winner": 7},
            {}
        ])"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].sr, 1);
        QCOMPARE(rows[0].draw, "-");
        QCOMPARE(rows[0].date, "Invalid");
        QCOMPARE(rows[0].play, "0");
        QCOMPARE(rows[0].won, "0");
        QCOMPARE(rows[0].result, "NA");
        QCOMPARE(rows[0].ticket, "NA");
        QVERIFY(rows[0].bets.isUndefined());

        QCOMPARE(rows[1].sr, 2);
        QCOMPARE(rows[1].ticket, "12");
        QCOMPARE(rows[1].play, "12.5");
        QCOMPARE(rows[1].won, "90");
        QCOMPARE(rows[1].result, "7");
        QCOMPARE(rows[1].date, "02-05-2024");

        QCOMPARE(rows[2].sr, 3);
        QCOMPARE(rows[2].ticket, "11");
        QCOMPARE(rows[2].draw, "10:15");
        QCOMPARE(rows[2].result, "4");
        QCOMPARE(rows[2].bets.toObject().value("1").toInt(), 10);
    }

    // Expected tile order: numeric keys ascend by value (0, 2, 10, 36), and "00" and letter keys
    // follow the numbers. Amounts given as text ("2") or fractions (1.5) are shown as written.
    // Bets may arrive as an object or as JSON text of one. Text of a list, broken text, lists,
    // numbers and absent values give no tiles.
    void bets_data()
    {
        QTest::addColumn<QJsonValue>("bets");
        QTest::addColumn<QStringList>("tiles");
        const QStringList roulette{"0=5", "2=1.5", "10=20", "36=2", "00=3"};
        QTest::newRow("object")
            << QJsonValue(QJsonDocument::fromJson(R"({"36":2,"10":20,"00":3,"2":1.5,"0":5})").object())
            << roulette;
        QTest::newRow("JSON text") << QJsonValue(R"({"36":2,"10":20,"00":3,"2":1.5,"0":5})") << roulette;
        QTest::newRow("other keys after numbers")
            << QJsonValue(R"({"b":1,"a":"2","9":3})") << QStringList{"9=3", "a=2", "b=1"};
        QTest::newRow("empty object") << QJsonValue(QJsonObject{}) << QStringList{};
        QTest::newRow("text of a list") << QJsonValue("[1,2]") << QStringList{};
        QTest::newRow("unreadable text") << QJsonValue("{\"7\": ") << QStringList{};
        QTest::newRow("list") << QJsonValue(QJsonArray{1, 2}) << QStringList{};
        QTest::newRow("number") << QJsonValue(7) << QStringList{};
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QStringList{};
    }
    void bets()
    {
        QFETCH(QJsonValue, bets);
        QFETCH(QStringList, tiles);
        QStringList shown;
        // Each tile is flattened to key=amount so a whole list compares in one QCOMPARE.
        for (const BetTile &tile : ticketBets(bets))
            shown << tile.key + '=' + tile.amount;
        QCOMPARE(shown, tiles);
    }
};

// Runs the tests under a QCoreApplication, since no widget is needed.
QTEST_GUILESS_MAIN(TestReportData)
#include "tst_reportdata.moc"
