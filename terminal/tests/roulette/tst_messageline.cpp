/*
 * Checks, as table-driven Qt tests, the text shown under the roulette table for Game3 and Game4,
 * given a timer state and three round flags. It also checks which number strings each game accepts
 * and how timeline names are built. Two helpers turn a countdown and a letter string into a
 * TimerState and RoundFlags, and each row compares the text for both games at once. The rows sit
 * on the boundaries: 11 and 10, 10 and 9, 53 and 52, and each mix of flags where the two games
 * differ.
 */
#include "roulette/flowtraits.h"
#include "roulette/messageline.h"

#include <QtTest>

using namespace tarvo;

namespace {

// Flags written as letters: L betsLocked, T takePending, C ticketConfirmed.
RoundFlags flagsOf(const QString &letters)
{
    // Letters can appear anywhere and in any order, and other letters are ignored, so "LTC" sets
    // all three flags; a missing letter sets its flag to false.
    RoundFlags f;
    f.betsLocked = letters.contains('L');
    f.takePending = letters.contains('T');
    f.ticketConfirmed = letters.contains('C');
    return f;
}

// G picks the game at compile time, so one helper serves both Game3 and Game4.
template <class G>
QString lineAt(int countdown, const QString &flags)
{
    // Any negative countdown yields the initial, not-loaded timer; any other value loads that
    // countdown.
    const TimerState<G> timer = countdown < 0 ? TimerState<G>(TimerStateInitial<G>{})
                                              : TimerState<G>(TimerStateLoaded<G>{countdown});
    return messageLineText<G>(timer, flagsOf(flags));
}

} // namespace

// The message line under the roulette table and the number checks of the round flow.
class TestMessageLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineFollowsCountdownAndFlags_data()
    {
        QTest::addColumn<int>("countdown"); // -1: not loaded
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("game3");
        QTest::addColumn<QString>("game4");
        // With no timer loaded, both games show nothing even though flags are set.
        QTest::newRow("not loaded") << -1 << "LT" << "" << "";
        QTest::newRow("open") << 40 << "" << kPleaseBetText << kPleaseBetText;
        QTest::newRow("open at 11") << 11 << "" << kPleaseBetText << kPleaseBetText;
        // At 11 betting is still open, at exactly 10 the line is empty, and from 9 down it reads
        // betting over.
        QTest::newRow("at 10 unlocked") << 10 << "" << "" << "";
        QTest::newRow("over at 9") << 9 << "" << kBettingOverText << kBettingOverText;
        QTest::newRow("locked above 9") << 30 << "L" << "" << "";
        // Locked and confirmed: only Game4 shows the bet-placed text.
        QTest::newRow("confirmed") << 30 << "LC" << "" << kBetPlacedText;
        // Game4 shows it only from countdown 52 downward: at 53 it still shows nothing.
        QTest::newRow("confirmed before 52") << 53 << "LC" << "" << "";
        QTest::newRow("confirmed at 52") << 52 << "LC" << "" << kBetPlacedText;
        QTest::newRow("win waiting") << 30 << "LT" << kYouWonText << kYouWonText;
        // A pending take beats the betting-over text even at 9.
        QTest::newRow("win waiting at 9") << 9 << "LT" << kYouWonText << kYouWonText;
        // With a win pending and the ticket confirmed, Game4 prefers the bet-placed text.
        QTest::newRow("win and confirmed") << 30 << "LTC" << kYouWonText << kBetPlacedText;
        // A pending take without the lock is ignored, so the line follows the countdown alone.
        QTest::newRow("win, unlocked") << 30 << "T" << kPleaseBetText << kPleaseBetText;
    }
    void lineFollowsCountdownAndFlags()
    {
        QFETCH(int, countdown);
        QFETCH(QString, flags);
        QFETCH(QString, game3);
        QFETCH(QString, game4);
        QCOMPARE(lineAt<Game3>(countdown, flags), game3);
        QCOMPARE(lineAt<Game4>(countdown, flags), game4);
    }

    void onlyTheGamesNumbersCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("game3");
        QTest::addColumn<bool>("game4");
        // Game3 accepts 0 to 36 and Game4 also accepts "00"; leading zeros, negatives, letters and
        // the empty string are refused by both.
        QTest::newRow("0") << "0" << true << true;
        QTest::newRow("36") << "36" << true << true;
        QTest::newRow("00") << "00" << false << true;
        QTest::newRow("37") << "37" << false << false;
        QTest::newRow("-1") << "-1" << false << false;
        QTest::newRow("07") << "07" << false << false;
        QTest::newRow("text") << "x" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void onlyTheGamesNumbersCount()
    {
        QFETCH(QString, text);
        QFETCH(bool, game3);
        QFETCH(bool, game4);
        QCOMPARE(isGameNumber<Game3>(text), game3);
        QCOMPARE(isGameNumber<Game4>(text), game4);
    }

    void timelineNames()
    {
        // Spin timelines use the same pattern in both games, while flash timelines put the number
        // on opposite sides. winningNumberText maps 37 to "00".
        QCOMPARE(spinTimelineName<Game3>("17"), QStringLiteral("Timeline 17"));
        QCOMPARE(flashTimelineName<Game3>("17"), QStringLiteral("flash 17"));
        QCOMPARE(spinTimelineName<Game4>("00"), QStringLiteral("Timeline 00"));
        QCOMPARE(flashTimelineName<Game4>("17"), QStringLiteral("17 flash"));
        QCOMPARE(winningNumberText(37), QStringLiteral("00"));
    }
};

QTEST_GUILESS_MAIN(TestMessageLine)
#include "tst_messageline.moc"
