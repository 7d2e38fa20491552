/*
 * Checks the spin cubits' animation lifecycle and the per-type instances that registerContainers
 * puts in a Registry. The first test watches each animation through QPointer, so a deleted one
 * reads as null. The second resets the global session and round states first, so no earlier test's
 * round leaks into the registry's cubits.
 */
#include "round/roundstate.h"
#include "app/containers.h"
#include "core/registry.h"
#include "core/session.h"
#include "round/prevblinkcubit.h"
#include "account/balancecubit.h"
#include "wheel/spinwheelcubit.h"
#include "wheel/wheelbetcubit.h"

#include <QPointer>
#include <QTest>

#include <memory>

using namespace tarvo;

class TestWheelContainers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void spinDriverIsReplacedOnEveryVisit()
    {
        Game1SpinWheelCubit spin;
        QCOMPARE(spin.controller(), nullptr);
        int notified = 0;
        auto sub = spin.listen([&](const Game1SpinWheelState &) { ++notified; });

        auto firstScreen = std::make_unique<QObject>();
        spin.initController(firstScreen.get());
        QPointer<QVariantAnimation> first = spin.controller();
        QVERIFY(first);
        // initController builds a 6000 ms animation owned by the screen passed in, so that
        // screen's lifetime bounds the animation's.
        QCOMPARE(first->duration(), 6000);
        QCOMPARE(first->parent(), firstScreen.get());
        first->start();
        QCOMPARE(first->state(), QAbstractAnimation::Running);

        // A second visit stops and releases the running driver.
        QObject secondScreen;
        spin.initController(&secondScreen);
        QVERIFY(first.isNull());
        QVERIFY(spin.controller());
        QCOMPARE(spin.controller()->parent(), &secondScreen);

        // A screen that goes away takes its driver with it; nothing dangles.
        QPointer<QVariantAnimation> second = spin.controller();
        // Going back to the first screen deletes the second driver even though its parent still
        // lives.
        spin.initController(firstScreen.get());
        QVERIFY(second.isNull());
        // Destroying the parent deletes its child animation; controller() then reports null
        // instead of a dangling pointer.
        firstScreen.reset();
        QCOMPARE(spin.controller(), nullptr);
        spin.initController(&secondScreen);
        QVERIFY(spin.controller());

        spin.close();
        QCOMPARE(spin.controller(), nullptr);
        // A second close on an already cleared controller must be harmless.
        spin.close();
        QCOMPARE(notified, 0); // the state never changes
    }

    void registryHoldsOneOfEach()
    {
        session() = Session{};
        roundState<Game1>().reset();
        roundState<Game2>().reset();
        Registry registry;
        registerContainers(registry);

        auto &game1 = registry.get<Game1Betcubit>();
        auto &game2 = registry.get<Game2Betcubit>();
        QCOMPARE(&registry.get<Game1Betcubit>(), &game1);
        QVERIFY(static_cast<void *>(&game1) != static_cast<void *>(&game2));
        QVERIFY(registry.isCreated<BalanceCubit>());

        // The bet models keep the registry's balance in step.
        registry.get<BalanceCubit>().updateBalance(100);
        game2.placeBet(QStringLiteral("0"));
        game1.placeBet(QStringLiteral("9"));
        // Starting at 100, two placed bets leave 80 shown, so each placeBet here stakes 10 from
        // the registry's single BalanceCubit.
        QCOMPARE(registry.get<BalanceCubit>().shownBalance(), 80.0);

        QVERIFY(std::holds_alternative<Game1PrevBlinkStateInitial>(registry.get<Game1PrevBlinkCubit>().state()));
        QVERIFY(std::holds_alternative<Game2PrevBlinkStateInitial>(registry.get<Game2PrevBlinkCubit>().state()));
        QObject screen;
        registry.get<Game2SpinWheelCubit>().initController(&screen);
        QVERIFY(registry.get<Game2SpinWheelCubit>().controller());
        // Each game has its own spin cubit: starting Game2's leaves Game1's without a driver.
        QCOMPARE(registry.get<Game1SpinWheelCubit>().controller(), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestWheelContainers)
#include "tst_wheelcontainers.moc"
