/*
 * Checks the roulette state containers. Compile-time concepts pin down which members Game3Cubit
 * and game4Cubit expose. Runtime slots check that the blink and overlay cubits notify on every
 * emission and that the wheel option toggles. The registry is shown to build the bet containers on
 * first request, all bound to one BalanceCubit.
 */
#include "app/containers.h"
#include "core/registry.h"
#include "core/session.h"
#include "roulette/overlaycubits.h"
#include "round/prevblinkcubit.h"
#include "roulette/roulettebetcubit.h"
#include "account/balancecubit.h"

#include <QStandardPaths>
#include <QTest>

using namespace tarvo;

// Game4 has no per-number limit and no table interaction helpers; Game3 has them.
template <class C>
concept HasLimitCheck = requires(C &c) {
    // A requires-expression only tests that these calls compile; nothing runs, so the argument
    // values don't matter.
    c.canPlaceBet(1, 10);
    c.decodeKeyToAmounts(1, 10);
};
template <class C>
concept HasTableInteraction = requires(C &c) {
    c.startNewInteraction();
    c.getGroupDisplayedAmount(1);
};
template <class C>
concept BlinksByText = requires(C &c) { c.startBlink(QStringLiteral("00")); };

static_assert(HasLimitCheck<Game3Cubit> && HasTableInteraction<Game3Cubit> && !BlinksByText<Game3Cubit>);
static_assert(!HasLimitCheck<game4Cubit> && !HasTableInteraction<game4Cubit> && BlinksByText<game4Cubit>);

class TestRouletteContainers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt's test mode sends QStandardPaths lookups to test-only locations, so later cubits don't
    // touch real user data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Outside the bet states every emission notifies, also an equal one.
    void plainStatesNotifyEveryEmission()
    {
        Game3PrevBlinkCubit blink;
        int heard = 0;
        auto sub = blink.listen([&](const auto &) { ++heard; });
        QVERIFY(!blink.isBlinking());
        blink.initializePrevBlink();
        blink.initializePrevBlink();
        QVERIFY(std::holds_alternative<Game3PrevBlinkStateLoaded>(blink.state()));
        blink.resetPrevBlink();
        blink.resetPrevBlink();
        QVERIFY(std::holds_alternative<Game3PrevBlinkStateInitial>(blink.state()));
        // Four notifications: the second initialize and the second reset each emit an equal state
        // and are still heard.
        QCOMPARE(heard, 4);

        game4OverlayCubit overlay;
        int shown = 0;
        auto sub2 = overlay.listen([&](bool) { ++shown; });
        QCOMPARE(overlay.state(), false);
        overlay.hideOverlay();
        overlay.showOverlay();
        overlay.showOverlay();
        QCOMPARE(overlay.state(), true);
        // Three: hideOverlay emits the initial false again and still counts, then both showOverlay
        // calls count.
        QCOMPARE(shown, 3);
    }

    void wheelOptionToggles()
    {
        Game3WheelOverlayOptionCubit option;
        // The option starts on, so the first toggle turns it off.
        QCOMPARE(option.state(), true);
        option.toggleOption();
        QCOMPARE(option.state(), false);
        option.toggleOption();
        QCOMPARE(option.state(), true);
    }

    // The bet containers come from the registry, created with the one BalanceCubit.
    void registryCreatesWithTheSharedBalance()
    {
        Registry registry;
        registerContainers(registry);
        session().balance = 0;
        auto &g4 = registry.get<game4Cubit>();
        // Asking for game4Cubit has already created the BalanceCubit it depends on.
        QVERIFY(registry.isCreated<BalanceCubit>());
        auto &g3 = registry.get<Game3Cubit>();
        auto &balance = registry.get<BalanceCubit>();
        balance.updateBalance(100);
        g3.placeOneTapBet({5});
        g4.placeOneTapBet({37});
        // Balance set to 100, and the two one-tap bets together leave 80 on the shared
        // BalanceCubit.
        QCOMPARE(std::get<BalanceLoaded>(balance.state()).balance, 80.0);
        // A second get returns the same instance.
        QVERIFY(&registry.get<Game3Cubit>() == &g3);
        // Cubits are created only when first requested.
        QVERIFY(!registry.isCreated<Game3PrevBlinkCubit>());
        registry.get<Game3PrevBlinkCubit>();
        registry.get<game4PrevBlinkCubit>();
        registry.get<game4OverlayCubit>();
        registry.get<game4WheelOverlayCubit>();
        registry.get<Game4WheelOverlayOptionCubit>();
        registry.get<Game3WheelOverlayOptionCubit>();
        registry.get<Game3OverlayOptionCubit>();
        registry.get<game4OverlayOptionCubit>();
    }
};

// Runs on QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestRouletteContainers)
#include "tst_roulettecontainers.moc"
