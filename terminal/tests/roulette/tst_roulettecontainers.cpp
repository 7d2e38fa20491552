#include "app/containers.h"
#include "core/registry.h"
#include "core/session.h"
#include "roulette/overlaycubits.h"
#include "roulette/prevblinkcubit.h"
#include "roulette/roulettebetcubit.h"
#include "session/balancecubit.h"

#include <QTest>

using namespace tarvo;

class TestRouletteContainers : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        QCOMPARE(heard, 4);

        game4OverlayCubit overlay;
        int shown = 0;
        auto sub2 = overlay.listen([&](bool) { ++shown; });
        QCOMPARE(overlay.state(), false);
        overlay.hideOverlay();
        overlay.showOverlay();
        overlay.showOverlay();
        QCOMPARE(overlay.state(), true);
        QCOMPARE(shown, 3);
    }

    void wheelOptionToggles()
    {
        Game3WheelOverlayOptionCubit option;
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
        QVERIFY(registry.isCreated<BalanceCubit>());
        auto &g3 = registry.get<Game3Cubit>();
        auto &balance = registry.get<BalanceCubit>();
        balance.updateBalance(100);
        g3.placeOneTapBet({5});
        g4.placeOneTapBet({37});
        QCOMPARE(std::get<BalanceLoaded>(balance.state()).balance, 80.0);
        QVERIFY(&registry.get<Game3Cubit>() == &g3);
        QVERIFY(!registry.isCreated<Game3PrevBlinkCubit>());
        registry.get<Game3PrevBlinkCubit>();
        registry.get<game4PrevBlinkCubit>();
        registry.get<game4OverlayCubit>();
        registry.get<game4WheelOverlayCubit>();
        registry.get<Game4WheelOverlayOptionCubit>();
        registry.get<Game3WheelOverlayOptionCubit>();
    }
};

QTEST_GUILESS_MAIN(TestRouletteContainers)
#include "tst_roulettecontainers.moc"
