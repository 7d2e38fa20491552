/*
 * Table-drives wheelMessage, which picks the message line's text from an optional countdown and
 * three RoundFlags; rules_data lists the cases and rules feeds each one through the function.
 */
#include "wheel/wheelroundengine.h"

#include <QtTest>

using namespace tarvo;

// The message line's first-rule-that-applies choice over the countdown and the round flags.
class TestWheelMessage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rules_data()
    {
        QTest::addColumn<int>("countdown"); // -1: before the first countdown
        QTest::addColumn<bool>("betsLocked");
        QTest::addColumn<bool>("takePending");
        QTest::addColumn<bool>("ticketConfirmed");
        QTest::addColumn<QString>("text");
        const QString bet = QStringLiteral("Please Bet To Start Game. Minimum Bet=5");
        const QString won = QStringLiteral("Congratulations You Won ...");
        const QString over = QStringLiteral("Betting time is over ...");
        const QString placed = QStringLiteral("Bet Placed Successfully ...");
        QTest::newRow("before the first countdown") << -1 << false << false << false << QString();
        QTest::newRow("open at 11") << 11 << false << false << false << bet;
        QTest::newRow("open at 10: neither rule") << 10 << false << false << false << QString();
        // Below 10 the over text appears even though betsLocked is false.
        QTest::newRow("open flag below 10 still over") << 9 << false << false << false << over;
        QTest::newRow("win waits") << 40 << true << true << false << won;
        // A pending take outranks the over text that a count of 5 would otherwise give.
        QTest::newRow("win waits at 5") << 5 << true << true << false << won;
        // A confirmed ticket switches off the win text, so the placed text shows instead.
        QTest::newRow("win rule needs no confirmed ticket") << 40 << true << true << true << placed;
        QTest::newRow("placed at 52") << 52 << true << false << true << placed;
        // The placed text only appears from 52 down; 53 gives nothing.
        QTest::newRow("placed not above 52") << 53 << true << false << true << QString();
        QTest::newRow("locked without a ticket") << 30 << true << false << false << QString();
        QTest::newRow("over beats placed") << 4 << true << false << true << over;
        // At 60 even a pending win leaves the line empty.
        QTest::newRow("win at 60 is not shown") << 60 << true << true << false << QString();
    }
    void rules()
    {
        QFETCH(int, countdown);
        QFETCH(bool, betsLocked);
        QFETCH(bool, takePending);
        QFETCH(bool, ticketConfirmed);
        QFETCH(QString, text);
        // Only the three flags under test are set; the rest keep their defaults.
        RoundFlags flags;
        flags.betsLocked = betsLocked;
        flags.takePending = takePending;
        flags.ticketConfirmed = ticketConfirmed;
        // The int column cannot hold an empty optional, so -1 is mapped to nullopt, the state
        // before any countdown arrives.
        const std::optional<int> c = countdown < 0 ? std::nullopt : std::optional<int>(countdown);
        QCOMPARE(wheelMessage(c, flags), text);
    }
};

QTEST_MAIN(TestWheelMessage)
#include "tst_wheelmessage.moc"
