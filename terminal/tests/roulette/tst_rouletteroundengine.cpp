#include "rouletterig.h"

#include <QTest>

using namespace tarvo;
using namespace tarvo::test;

namespace {

using Game3Rig = RouletteRig<Game3>;
using Game4Rig = RouletteRig<Game4>;

// What the shown balance says the backend holds: shown plus the stakes the backend does not hold.
template <class G>
double shownPlusUnheld(const RouletteRig<G> &rig)
{
    return rig.balance.shownBalance() + rig.bets.stakes().unheld();
}

} // namespace

// Each countdown value's steps of both roulette games, on the engine alone in virtual time.
class TestRouletteRoundEngine : public QObject {
    Q_OBJECT

    template <class G>
    void forBoth(void (TestRouletteRoundEngine::*game3)(), void (TestRouletteRoundEngine::*game4)())
    {
        if (QByteArray(QTest::currentDataTag()).startsWith("Game3"))
            (this->*game3)();
        else
            (this->*game4)();
    }

    // Betting open exactly in the game's window: Game3 from 54 (the countdown releases it), Game4
    // from its check at 52 (only a result releases it); both close below their lock second.
    template <class G>
    void bettingWindowOf(int opensAt, int closesBelow)
    {
        RouletteRig<G> rig;
        rig.engine->attach();
        rig.ports.checkAnswer = RouletteRig<G>::win(QStringLiteral("0"), QString());
        for (int c = 60; c >= 0; --c) {
            rig.count(c);
            rig.clock.advance(Millis(1000));
            const bool open = !rig.flags().betsLocked;
            QVERIFY2(open == (c <= opensAt && c >= closesBelow), qPrintable(QStringLiteral("at %1").arg(c)));
        }
    }

    // 30 on the table at 12: at 11 the table goes as a ticket by itself and is saved for Previous Bet.
    template <class G>
    void automaticBetOkOf()
    {
        RouletteRig<G> rig;
        rig.engine->attach();
        rig.ports.checkAnswer = RouletteRig<G>::win(QStringLiteral("0"), QString());
        rig.countDown(60, 12);
        rig.bets.placeBet(7, 10);
        rig.bets.placeBet(7, 20);
        QVERIFY(rig.engine->round().betOkBlinks);
        rig.count(11);
        QCOMPARE(int(rig.ports.tickets.size()), 1);
        QCOMPARE(rig.ports.tickets.front().value(QStringLiteral("7")), 30.0);
        QVERIFY(rig.flags().betsLocked && rig.flags().ticketSent && rig.flags().betOkBusy);
        QCOMPARE(rig.bets.getTotalPreviousBetsAmount(), 30);
        QVERIFY(!rig.engine->round().betOkBlinks);
        rig.clock.advance(Millis(3000));
        QVERIFY(!rig.flags().betOkBusy);
        QCOMPARE(rig.staked(), 30.0); // the stakes stay until the result is known
    }

    // No stake: 11 sends nothing, and the discard second drops an earlier round's previous bets.
    template <class G>
    void nothingStakedOf()
    {
        RouletteRig<G> rig;
        rig.engine->attach();
        rig.ports.checkAnswer = RouletteRig<G>::win(QStringLiteral("0"), QString());
        rig.countDown(60, 20);
        rig.bets.placeBet(5, 10);
        rig.bets.saveCurrentPreviousBets();
        rig.bets.resetState();
        rig.prevBlink.initializePrevBlink();
        rig.countDown(19, 10);
        QVERIFY(rig.ports.tickets.empty());
        QVERIFY(!rig.prevBlink.isBlinking());
        QVERIFY(!rig.bets.previousBets().has_value() || rig.bets.getTotalPreviousBetsAmount() == 0);
    }

    // A won ticket: the number is stored, Take blinks and betting stays closed through the next
    // rounds; Take claims it once, clears the table, opens betting and makes Previous Bet blink.
    template <class G>
    void winThenTakeOf()
    {
        RouletteRig<G> rig;
        rig.engine->attach();
        rig.ports.checkAnswer = RouletteRig<G>::win(QStringLiteral("0"), QString());
        rig.countDown(60, 20);
        rig.bets.placeBet(17, 30);
        rig.engine->betokHandler();
        rig.countDown(19, 1);
        rig.count(0);
        rig.draw(QStringLiteral("17"));
        QCOMPARE(rig.ports.timelines.last(), QStringLiteral("Timeline 17"));
        rig.ports.checkAnswer = RouletteRig<G>::win(QStringLiteral("360"), QStringLiteral("T1"));
        rig.countDown(60, 50);
        QCOMPARE(rig.ports.stored.value_or(QString()), QStringLiteral("17"));
        QVERIFY(rig.engine->round().takeBlinks);
        QVERIFY(rig.flags().takePending && rig.flags().betsLocked);
        QVERIFY(rig.ports.sounds.contains(RoundSound::Win));
        QVERIFY(rig.bets.isBlinking()); // the winning number on the table
        rig.countDown(49, 0);
        rig.countDown(60, 54);
        QVERIFY(rig.flags().takePending && rig.flags().betsLocked);

        rig.engine->takeButtonHandler();
        rig.engine->takeButtonHandler();
        QCOMPARE(rig.ports.claims, QStringList{QStringLiteral("T1")});
        QVERIFY(!rig.flags().takePending && !rig.flags().betsLocked);
        QCOMPARE(rig.staked(), 0.0);
        QVERIFY(rig.prevBlink.isBlinking());
        QVERIFY(!rig.engine->round().takeBlinks);
        rig.settle();
        QVERIFY(!rig.ports.stored);
    }

    // A loss clears the sent table, opens betting, and Previous Bet blinks; the balance is the
    // backend's (the stakes were its).
    template <class G>
    void lossOf()
    {
        RouletteRig<G> rig;
        rig.engine->attach();
        rig.ports.checkAnswer = RouletteRig<G>::win(QStringLiteral("0"), QString());
        rig.countDown(60, 20);
        rig.bets.placeBet(3, 20);
        rig.engine->betokHandler();
        rig.countDown(19, 0);
        rig.draw(QStringLiteral("4"));
        rig.ports.checkAnswer = RouletteRig<G>::win(QStringLiteral("0"), QStringLiteral("T1"));
        rig.countDown(60, 50);
        QCOMPARE(rig.staked(), 0.0);
        QVERIFY(!rig.flags().betsLocked && !rig.flags().takePending);
        QVERIFY(rig.prevBlink.isBlinking());
        QVERIFY(rig.ports.sounds.contains(RoundSound::Lose));
        QCOMPARE(rig.balance.shownBalance(), 980.0);
        QCOMPARE(rig.ports.backend, 980.0);
    }

    // The draw's number coming after 0 still spins the wheel when it comes.
    template <class G>
    void numberAfterZeroOf()
    {
        RouletteRig<G> rig;
        rig.engine->attach();
        rig.countDown(60, 1);
        rig.count(0);
        const qsizetype before = rig.ports.timelines.size();
        rig.draw(QStringLiteral("8"), Millis(700));
        QCOMPARE(rig.ports.timelines.size(), before);
        rig.clock.advance(Millis(800));
        QCOMPARE(rig.ports.timelines.last(), QStringLiteral("Timeline 8"));
    }

    // A round's number that the feed hands on only after the next round's countdown began is that
    // round's, not the next one's: the wheel shows it without a spin, and the next 0 spins to the
    // next round's number only.
    template <class G>
    void lateNumberBelongsToItsRoundOf()
    {
        RouletteRig<G> rig;
        rig.engine->attach();
        rig.countDown(60, 1);
        rig.count(0);
        rig.draw(QStringLiteral("8"), Millis(2500));
        rig.clock.advance(Millis(1000));
        rig.countDown(60, 59); // the feed is still reading the store
        QCOMPARE(rig.ports.timelines.last(), QStringLiteral("Timeline 8"));
        rig.countDown(58, 1);
        rig.ports.timelines.clear();
        rig.count(0);
        QVERIFY2(rig.ports.timelines.isEmpty(), qPrintable(rig.ports.timelines.join(u',')));
        rig.draw(QStringLiteral("9"));
        QCOMPARE(rig.ports.timelines.last(), QStringLiteral("Timeline 9"));
    }

    // A last-bet check answering while this round's ticket is out waits for the reply: a loss of an
    // earlier ticket must not clear the table just sent, and a refusal then gives the stakes back.
    // (Here the screen is opened again after the round's ticket mark ended, so it checks.)
    template <class G>
    void checkAnswerWaitsForTheTicketOf()
    {
        RouletteRig<G> rig;
        rig.engine->attach();
        rig.ports.checkAnswer = RouletteRig<G>::win(QStringLiteral("0"), QString());
        rig.countDown(60, 13);
        rig.bets.placeBet(6, 40);
        rig.ports.delay = Millis(15000);
        rig.ports.ticketAnswer = TicketOutcome::refused(QStringLiteral("Round closed"));
        rig.engine->betokHandler();
        rig.engine->detach();
        rig.ports.delay = Millis(100);
        rig.ports.checkAnswer = RouletteRig<G>::win(QStringLiteral("0"), QStringLiteral("T0"));
        rig.countDown(12, 2);
        rig.engine->attach();
        rig.engine->afterFirstFrame();
        rig.clock.advance(Millis(500));
        QCOMPARE(rig.staked(), 40.0); // the check has answered; the ticket is still out
        rig.clock.advance(Millis(5000));
        QCOMPARE(rig.staked(), 40.0);
        QCOMPARE(rig.balance.shownBalance(), 960.0);
        QCOMPARE(shownPlusUnheld(rig), rig.ports.backend);
    }

    // A refusal opens betting again in the window; an unknown outcome keeps the round closed until
    // a check settles it, and the balance is read again then.
    template <class G>
    void failedTicketsOf()
    {
        RouletteRig<G> rig;
        rig.engine->attach();
        rig.ports.checkAnswer = RouletteRig<G>::win(QStringLiteral("0"), QString());
        rig.countDown(60, 30);
        rig.bets.placeBet(2, 10);
        rig.ports.ticketAnswer = TicketOutcome::refused(QStringLiteral("No"));
        rig.engine->betokHandler();
        rig.clock.advance(Millis(200));
        QVERIFY(!rig.flags().betsLocked && !rig.flags().betOkBusy);
        QCOMPARE(rig.engine->messageText(), QStringLiteral("No"));
        QVERIFY(rig.engine->round().betOkBlinks);
        QCOMPARE(rig.balance.shownBalance(), 990.0);

        rig.ports.ticketAnswer = TicketOutcome::unknown(QStringLiteral("No answer in time"));
        rig.engine->betokHandler();
        rig.clock.advance(Millis(200));
        // The backend did not take it: the balance read after the send stands, the chips leave.
        QCOMPARE(rig.staked(), 0.0);
        QCOMPARE(rig.balance.shownBalance(), 1000.0);
        rig.countDown(29, 0);
        rig.countDown(60, 54);
        QVERIFY(rig.flags().betsLocked);
        QCOMPARE(rig.ports.balanceReads, 0);
        rig.countDown(53, 50);
        QCOMPARE(rig.ports.balanceReads, 1);
        QVERIFY(!rig.flags().betsLocked);
        QVERIFY(rig.engine->messageText() != QStringLiteral("No answer in time"));
    }

    // The overlay steps: the wheel overlay covers the draw from 1 to 52 when its option is on;
    // below 10 the table overlay closes.
    template <class G>
    void overlaysOf()
    {
        RouletteRig<G> rig;
        rig.engine->attach();
        rig.countDown(60, 20);
        rig.engine->tapTable();
        QVERIFY(rig.engine->tableOverlay().state());
        rig.countDown(19, 9);
        QVERIFY(!rig.engine->tableOverlay().state());
        rig.engine->tapTable();
        QVERIFY(!rig.engine->tableOverlay().state());
        rig.countDown(8, 1);
        QVERIFY(rig.engine->wheelOverlay().state());
        rig.countDown(0, 0);
        rig.countDown(60, 53);
        QVERIFY(rig.engine->wheelOverlay().state());
        rig.count(52);
        QVERIFY(!rig.engine->wheelOverlay().state());
    }

    // The entry's check holds betting until it answers; one that fails opens it as 54 would.
    template <class G>
    void entryCheckOf()
    {
        RouletteRig<G> rig;
        rig.count(40);
        rig.engine->attach();
        rig.engine->afterFirstFrame();
        QVERIFY(rig.flags().betsLocked);
        rig.clock.advance(Millis(200));
        QVERIFY(!rig.flags().betsLocked);
        // Closing while the entry's check is out does not leave a later visit closed.
        rig.engine->detach();
        rig.engine->attach();
        rig.engine->afterFirstFrame();
        rig.engine->detach();
        QVERIFY(!rig.flags().betsLocked);
        QCOMPARE(rig.ports.checks, 2);
    }

    // While the screen is not shown nothing reacts to the countdown; a reopened screen in the same
    // round after Bet OK does not check again.
    template <class G>
    void stepsOnlyWhileShownOf()
    {
        RouletteRig<G> rig;
        rig.engine->attach();
        rig.ports.checkAnswer = RouletteRig<G>::win(QStringLiteral("0"), QString());
        rig.countDown(60, 20);
        rig.bets.placeBet(1, 10);
        rig.engine->detach();
        rig.countDown(19, 11);
        QVERIFY(rig.ports.tickets.empty());
        rig.engine->attach();
        rig.engine->betokHandler();
        rig.engine->detach();
        rig.engine->attach();
        rig.engine->afterFirstFrame();
        QCOMPARE(rig.ports.checks, 1); // the round's own check only
        QCOMPARE(int(rig.ports.tickets.size()), 1);
    }

private Q_SLOTS:
    void initTestCase() { qputenv("APPDATA", QByteArray()); }

    void cases_data()
    {
        QTest::addColumn<int>("unused");
        QTest::newRow("Game3") << 3;
        QTest::newRow("Game4") << 4;
    }

    void bettingWindow_data() { cases_data(); }
    void bettingWindow()
    {
        if (QByteArray(QTest::currentDataTag()) == "Game3")
            bettingWindowOf<Game3>(54, 10);
        else
            bettingWindowOf<Game4>(52, 11);
    }

#define BOTH(name)                                                                                               \
    void name##_data() { cases_data(); }                                                                         \
    void name() { forBoth<Game3>(&TestRouletteRoundEngine::name##Of<Game3>, &TestRouletteRoundEngine::name##Of<Game4>); }

    BOTH(automaticBetOk)
    BOTH(nothingStaked)
    BOTH(winThenTake)
    BOTH(loss)
    BOTH(numberAfterZero)
    BOTH(lateNumberBelongsToItsRound)
    BOTH(checkAnswerWaitsForTheTicket)
    BOTH(failedTickets)
    BOTH(overlays)
    BOTH(entryCheck)
    BOTH(stepsOnlyWhileShown)
#undef BOTH

    // Game4 discards the previous bets at 11 before its automatic Bet OK, which always runs; Game3's
    // runs only while Bet OK blinks. The table's rows say so, not the order views were built in.
    void stepOrderAt11()
    {
        using S = RouletteStep;
        auto stepsAt = [](auto steps, int c) {
            QList<S> out;
            for (const RouletteStepRow &row : steps)
                if (row.at(c))
                    out << row.step;
            return out;
        };
        QCOMPARE(stepsAt(rouletteSteps<Game4>(), 11), (QList<S>{S::TickSound, S::DiscardPrevious, S::AutoBetOk}));
        QCOMPARE(stepsAt(rouletteSteps<Game3>(), 11), (QList<S>{S::TickSound, S::AutoBetOk}));
        QCOMPARE(stepsAt(rouletteSteps<Game3>(), 53), (QList<S>{S::CheckResult}));
        QCOMPARE(stepsAt(rouletteSteps<Game4>(), 52), (QList<S>{S::CheckResult, S::HideWheelOverlay}));
        QCOMPARE(stepsAt(rouletteSteps<Game3>(), 0),
                 (QList<S>{S::LockOutsideBetting, S::Spin, S::HideTableOverlay}));
    }
};

QTEST_GUILESS_MAIN(TestRouletteRoundEngine)
#include "tst_rouletteroundengine.moc"
