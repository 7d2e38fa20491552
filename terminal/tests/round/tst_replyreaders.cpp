/*
 * Table-driven tests of the reply readers, which turn a parsed JSON reply into a value, a Declined
 * with its message, or unreadable. Small helpers reduce each reading to one line of text, so that
 * every table row can give the expected outcome as a string. The helpers are: outcome for any
 * ReplyRead, results for last-ten lists, lastBetOf and ticketOf. The rows cover well-formed
 * replies, declines, and replies where one field of the wrong type or a missing field spoils the
 * whole reading.
 */
#include "round/replyreaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace tarvo;

namespace {

// Wrapping the text in brackets makes any JSON value, such as the bare string "ok", part of a
// whole document. The first element of that array is the value the row meant.
QJsonValue json(const char *text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return doc.array().first();
}

// One line per outcome, so that a table row states the whole reading.
template <class T, class Show>
QString outcome(const ReplyRead<T> &read, Show show)
{
    // A value is rendered by the caller's show function. A Declined becomes "declined:" followed
    // by its message, which may be empty. Any other alternative becomes "unreadable".
    if (const auto *value = std::get_if<T>(&read))
        return show(*value);
    if (const auto *declined = std::get_if<Declined>(&read))
        return QStringLiteral("declined:") + declined->message;
    return QStringLiteral("unreadable");
}

template <class G>
QString results(const QJsonValue &reply)
{
    // Wheel games show each record as winner x value, and other games show the winner alone. For
    // example, the two-record reply gives "loaded:7x3,0x1" for Game2 and "loaded:7,0" for Game3.
    return outcome(readLast10Reply<G>(reply), [](const QList<Last10Result<G>> &list) {
        QStringList shown;
        for (const auto &r : list) {
            if constexpr (WheelGame<G>)
                shown << QStringLiteral("%1x%2").arg(r.winner).arg(r.xValue);
            else
                shown << r.winner;
        }
        return QStringLiteral("loaded:") + shown.join(u',');
    });
}

QString lastBetOf(const QJsonValue &reply)
{
    const LastBetRead read = readLastBetReply(reply);
    if (const auto *open = std::get_if<LastBetOpen>(&read))
        return QStringLiteral("open:%1/%2").arg(open->winAmount, open->ticketId);
    if (std::holds_alternative<LastBetClaimed>(read))
        return QStringLiteral("claimed");
    if (std::holds_alternative<LastBetNoChange>(read))
        return QStringLiteral("no change");
    return QStringLiteral("unreadable");
}

QString ticketOf(const QJsonValue &reply)
{
    const TicketRead read = readTicketReply(reply);
    if (const auto *accepted = std::get_if<TicketAccepted>(&read)) {
        // A missing balance or ticket id is shown as "-". The names of fields that did not read
        // are joined with commas, so an accepted reply without data gives "accepted:-/-
        // unread:balance,ticketId".
        return QStringLiteral("accepted:%1/%2 unread:%3")
            .arg(accepted->balance ? QString::number(*accepted->balance) : QStringLiteral("-"),
                 accepted->ticketId.value_or(QStringLiteral("-")), accepted->unread.join(u','));
    }
    if (const auto *declined = std::get_if<Declined>(&read))
        return QStringLiteral("declined:") + declined->message;
    return QStringLiteral("unreadable");
}

} // namespace

// Replies are read whole: a reply either reads as a whole or is unreadable, and "success" not
// true is a decline whatever else it holds.
class TestReplyReaders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lastResults_data()
    {
        // The game number picks the game type in lastResults: 1 to 3 map directly, and any other
        // number reads as Game4.
        QTest::addColumn<int>("game");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        // The same reply is used by two rows, so the only difference in output comes from the game
        // type.
        const char *two = R"({"success":true,"data":[{"drawTime":"10:05","xValue":3,"winner":"7"},
                                                    {"drawTime":"10:04","xValue":1,"winner":"0"}]})";
        QTest::newRow("wheel keeps x-values") << 2 << two << "loaded:7x3,0x1";
        QTest::newRow("roulette drops them") << 3 << two << "loaded:7,0";
        QTest::newRow("double zero") << 4 << R"({"success":true,"data":[{"drawTime":"t","xValue":1,"winner":"00"}]})"
                                     << "loaded:00";
        QTest::newRow("empty list") << 1 << R"({"success":true,"data":[]})" << "loaded:";
        // A null x value is unreadable even for roulette, although the shown result drops x values
        // there.
        QTest::newRow("roulette x-value null") << 3 << R"({"success":true,"data":[{"drawTime":"t","xValue":null,"winner":"7"}]})"
                                               << "unreadable";
        // One bad record out of two makes the whole list unreadable rather than loading the good
        // one.
        QTest::newRow("one record without drawTime")
            << 1 << R"({"success":true,"data":[{"drawTime":"t","xValue":1,"winner":"7"},{"xValue":1,"winner":"7"}]})"
            << "unreadable";
        QTest::newRow("winner a number") << 1 << R"({"success":true,"data":[{"drawTime":"t","xValue":1,"winner":7}]})"
                                         << "unreadable";
        QTest::newRow("data not a list") << 1 << R"({"success":true,"data":{}})" << "unreadable";
        QTest::newRow("declined") << 1 << R"({"success":false,"message":"No results"})" << "declined:No results";
        // A "success" given as the text "true" is not true, so the reply is a decline. With no
        // message, the decline text is empty.
        QTest::newRow("success as text") << 1 << R"({"success":"true","data":[]})" << "declined:";
        QTest::newRow("not an object") << 1 << R"([1,2])" << "unreadable";
    }

    void lastResults()
    {
        QFETCH(int, game);
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        const QJsonValue value = json(reply.toUtf8().constData());
        QString got;
        switch (game) {
        case 1: got = results<Game1>(value); break;
        case 2: got = results<Game2>(value); break;
        case 3: got = results<Game3>(value); break;
        default: got = results<Game4>(value); break;
        }
        QCOMPARE(got, expected);
    }

    void lastBet_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        // For the last-bet reply, success false with data is an open ticket. Success true with the
        // message "Last bet is claimed" means claimed. Any other readable message means no change.
        QTest::newRow("open, win amount 0") << R"({"success":false,"message":"m","data":{"winAmount":0,"ticketId":"77"}})"
                                            << "open:0/77";
        QTest::newRow("open, win as text") << R"({"success":false,"message":"m","data":{"winAmount":"90.5","ticketId":"8"}})"
                                           << "open:90.5/8";
        QTest::newRow("claimed") << R"({"success":true,"message":"Last bet is claimed"})" << "claimed";
        QTest::newRow("other message") << R"({"success":true,"message":"ok"})" << "no change";
        QTest::newRow("no data") << R"({"success":false,"message":"No bet"})" << "no change";
        // A missing message is unreadable, and so is "success" as text. Last-result replies treat
        // a text "success" as a decline instead.
        QTest::newRow("no message") << R"({"success":true})" << "unreadable";
        QTest::newRow("ticket id a number") << R"({"success":false,"message":"m","data":{"winAmount":0,"ticketId":77}})"
                                            << "unreadable";
        QTest::newRow("win amount missing") << R"({"success":false,"message":"m","data":{"ticketId":"77"}})"
                                            << "unreadable";
        QTest::newRow("success as text") << R"({"success":"false","message":"m"})" << "unreadable";
    }

    void lastBet()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QCOMPARE(lastBetOf(json(reply.toUtf8().constData())), expected);
    }

    // An accepted ticket stays accepted when a field does not read; it is named instead.
    void tickets_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        // The balance sent as text and the ticket id sent as a number both read; the id is shown
        // as text.
        QTest::newRow("accepted") << R"({"success":true,"data":{"balance":"950.25","ticketId":123}})"
                                  << "accepted:950.25/123 unread:";
        QTest::newRow("no ticket id") << R"({"success":true,"data":{"balance":480}})" << "accepted:480/- unread:ticketId";
        QTest::newRow("no data") << R"({"success":true})" << "accepted:-/- unread:balance,ticketId";
        QTest::newRow("declined") << R"({"success":false,"message":"Betting is closed"})" << "declined:Betting is closed";
        // A message that is not text still gives a decline, with an empty message.
        QTest::newRow("message not text") << R"({"success":false,"message":5})" << "declined:";
        QTest::newRow("not an object") << R"("ok")" << "unreadable";
    }

    void tickets()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QCOMPARE(ticketOf(json(reply.toUtf8().constData())), expected);
    }

    // Each remaining reader gets one reply that reads and one that does not.
    void otherReaders()
    {
        const char *full = R"({"success":true,"data":{"x2ValueCountToday":{"2Xcount":4},
                               "x3ValueCountToday":{"3Xcount":2},"x4ValueCountToday":{"4Xcount":0}}})";
        const auto show = [](const XValueCounts &c) { return QStringLiteral("%1/%2/%3").arg(c.count2X).arg(c.count3X).arg(c.count4X); };
        QCOMPARE(outcome(readXValueCountReply(json(full)), show), "4/2/0");
        // A count sent as text, with the x3 and x4 entries absent, leaves the whole count reply
        // unreadable.
        QCOMPARE(outcome(readXValueCountReply(json(R"({"success":true,"data":{"x2ValueCountToday":{"2Xcount":"4"}}})")), show),
                 "unreadable");
        const auto date = [](const DrawTimeDate &d) { return d.drawDate + QLatin1Char(' ') + d.drawTime; };
        QCOMPARE(outcome(readDrawTimeReply(json(R"({"success":true,"data":{"drawDate":"15-12-2026","drawTime":"10:05"}})")), date),
                 "15-12-2026 10:05");
        QCOMPARE(outcome(readDrawTimeReply(json(R"({"success":true,"data":{"drawDate":"15-12-2026"}})")), date), "unreadable");
        const auto paid = [](const ClaimPaid &p) { return QString::number(p.balance); };
        // The balance sent as text reads as 1200.5. A null x value makes the claim reply
        // unreadable.
        QCOMPARE(outcome(readClaimReply(json(R"({"success":true,"data":{"xValue":2,"balance":"1200.5"}})")), paid), "1200.5");
        QCOMPARE(outcome(readClaimReply(json(R"({"success":true,"data":{"xValue":null,"balance":1}})")), paid), "unreadable");
    }
};

QTEST_GUILESS_MAIN(TestReplyReaders)
#include "tst_replyreaders.moc"
