#include "round/roundstate.h"
#include "core/session.h"
#include "net/livebetsocketservice.h"
#include "account/balancecubit.h"
#include "roulette/betkeys.h"
#include "roulette/roulettebetcubit.h"
#include "wheel/wheelbetcubit.h"

#include <QTest>

using namespace tarvo;

// The shown balance is the backend's last balance less the stakes on the tables that the backend
// does not hold, wherever a balance lands; stakes are given back once, and only when never sent.
class TestShownBalance : public QObject {
    Q_OBJECT

    struct Tables {
        BalanceCubit balance;
        Game1Betcubit wheel{balance};
        Game3Cubit roulette{balance};

        Tables()
        {
            session() = Session{};
            session().userid = 7;
            roundState<Game1>().reset();
            roundState<Game3>().reset();
            LiveBetSocketService::setSender([](const QString &, const QJsonObject &) {});
            balance.updateFromBackend(1000);
            wheel.selectChip(10);
        }
        double shown() const { return balance.shownBalance(); }
        void stakeWheel(int chips)
        {
            for (int i = 0; i < chips; ++i)
                wheel.placeBet(QStringLiteral("4"));
        }
    };

private Q_SLOTS:
    void cleanup() { LiveBetSocketService::setSender({}); }

    void aBackendBalanceLessTheOpenTables()
    {
        Tables t;
        t.stakeWheel(3);
        t.roulette.placeBet(17, 20);
        QCOMPARE(t.shown(), 950.0);
        // A silent sign-in's balance: both tables are still the terminal's.
        t.balance.updateFromBackend(990);
        QCOMPARE(t.shown(), 940.0);
        t.wheel.clearBets();
        t.roulette.resetState();
        QCOMPARE(t.shown(), 990.0);
    }

    // Cancel, Previous Cancel and Previous Bet give back nothing of a sent table; its ticket's
    // reply, with the stake taken, stands.
    void aSentTableIsNeverGivenBack()
    {
        Tables t;
        t.stakeWheel(3);
        t.wheel.betOk();
        t.wheel.stakes().sent();
        t.wheel.clearBets();
        t.wheel.cancelPrevious();
        t.wheel.placeBet(QStringLiteral("5"));
        QCOMPARE(t.wheel.state().totalAmount, 30);
        QCOMPARE(t.shown(), 970.0);
        t.balance.updateFromBackend(970); // accepted
        QCOMPARE(t.shown(), 970.0);
        t.wheel.clearCurrentBetsAfterBetOk(); // the round's check: a loss
        QCOMPARE(t.shown(), 970.0);
        QVERIFY(t.wheel.stakes().isOpen());
    }

    // A refusal makes the stakes the table's again, also after a balance landed meanwhile.
    void aRefusedTableIsTheTerminalsAgain()
    {
        Tables t;
        t.stakeWheel(3);
        t.wheel.stakes().sent();
        t.balance.updateFromBackend(1000); // a balance from before the ticket lands while it is out
        QCOMPARE(t.shown(), 1000.0);
        t.wheel.stakes().refused();
        QCOMPARE(t.shown(), 970.0);
        t.wheel.clearBets();
        QCOMPARE(t.shown(), 1000.0);
    }

    // An unknown outcome: locked and deducted until a balance read after the send lands; that
    // balance stands and the stakes leave the table unrefunded. The round stays closed for a check
    // that started after the send.
    void anUnknownOutcomeIsSettledByTheNextBalanceRead_data()
    {
        QTest::addColumn<bool>("readBeforeFailure"); // the sender's own read answered before it failed
        QTest::addColumn<double>("backend");         // what the backend says: stake taken or not
        QTest::newRow("read later, stake taken") << false << 970.0;
        QTest::newRow("read later, stake not taken") << false << 1000.0;
        QTest::newRow("read by the sender, stake not taken") << true << 1000.0;
    }
    void anUnknownOutcomeIsSettledByTheNextBalanceRead()
    {
        QFETCH(bool, readBeforeFailure);
        QFETCH(double, backend);
        Tables t;
        t.roulette.placeBet(5, 30);
        t.roulette.stakes().sent();
        if (readBeforeFailure)
            t.balance.updateFromBackend(backend);
        QVERIFY(t.roulette.stakes().outcomeUnknown());
        if (!readBeforeFailure) {
            t.roulette.resetState(); // Cancel
            QCOMPARE(t.roulette.state().numberBets.total(), 30);
            QCOMPARE(t.shown(), 970.0);
            t.balance.updateFromBackend(backend);
        }
        QCOMPARE(t.roulette.state().numberBets.total(), 0);
        QCOMPARE(t.shown(), backend);
        QVERIFY(t.roulette.stakes().awaitsCheck());
        t.roulette.stakes().checkStarted();
        t.roulette.stakes().checkAnswered();
        QVERIFY(!t.roulette.stakes().awaitsCheck());
        t.roulette.placeBet(5, 10);
        QCOMPARE(t.shown(), backend - 10);
    }

    // A check that started after the send and answered before the failure knew the ticket.
    void aCheckAfterTheSendSettlesALateFailure()
    {
        Tables t;
        t.stakeWheel(2);
        t.wheel.stakes().checkStarted();
        t.wheel.stakes().checkAnswered();
        t.wheel.stakes().sent();
        t.wheel.stakes().checkStarted();
        t.wheel.stakes().checkAnswered();
        t.wheel.clearCurrentBetsAfterBetOk();
        QVERIFY(!t.wheel.stakes().outcomeUnknown());
        QVERIFY(!t.wheel.stakes().awaitsCheck());
        QCOMPARE(t.shown(), 980.0);
    }

    // Clearing after a round gives back stakes never sent, once; sent ones are the backend's.
    void clearingAfterTheRoundGivesBackOnlyUnsentStakes()
    {
        Tables t;
        t.roulette.placeBet(8, 40);
        t.roulette.resetStateAfterBetPlace();
        QCOMPARE(t.shown(), 1000.0);
        t.roulette.resetStateAfterBetPlace();
        QCOMPARE(t.shown(), 1000.0);
        t.roulette.placeBet(8, 40);
        t.roulette.stakes().sent();
        t.roulette.placeBet(9, 10); // a sent table takes no more chips
        t.roulette.resetStateAfterBetPlace();
        QCOMPARE(t.shown(), 960.0);
        QCOMPARE(t.roulette.state().numberBets.total(), 0);
    }
};

QTEST_GUILESS_MAIN(TestShownBalance)
#include "tst_shownbalance.moc"
