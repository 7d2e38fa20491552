// The registry against the container list, held here on its own so that a change of the
// registration order fails in CI and not inside a screen's constructor.
#include "account/authcubit.h"
#include "account/balancecubit.h"
#include "account/depositblinkingcubit.h"
#include "app/containers.h"
#include "core/registry.h"
#include "net/sessionsocket.h"
#include "roulette/overlaycubits.h"
#include "roulette/roulettebetcubit.h"
#include "round/prevblinkcubit.h"
#include "round/roundqueries.h"
#include "round/ticketcubits.h"
#include "round/timercubit.h"
#include "round/winningnumbercubit.h"
#include "wheel/spinwheelcubit.h"
#include "wheel/wheelbetcubit.h"

#include <QtTest>

using namespace tarvo;

namespace {

// The containers in the order registerContainers must register them; a type's index in this list
// is its expected registry position.
template <class... T>
struct List {};

using Containers = List<
    BalanceCubit,
    StoreGame4TicketCubit, game4BetplaceMessageCubit, game4PrevBlinkCubit, game4Cubit, game4ChecklastbetCubit,
    game4ClaimTicketCubit, game4DrawtimeDateCubit, game4TimerCubit, game4Last10dataCubit, game4WinningNumberCubit,
    game4OverlayCubit, game4WheelOverlayCubit, Game4WheelOverlayOptionCubit, game4OverlayOptionCubit,
    StoreGame3TicketCubit, Game3BetplaceMessageCubit, Game3PrevBlinkCubit, Game3Cubit, Game3ChecklastbetCubit,
    Game3ClaimTicketCubit, Game3DrawtimeDateCubit, Game3TimerCubit, Game3Last10dataCubit, Game3WinningNumberCubit,
    Game3OverlayOptionCubit, Game3WheelOverlayOptionCubit,
    Game2BetplaceMessageCubit, Game2XvalueCountCubit, StoreGame2TicketCubit, Game2PrevBlinkCubit,
    Game2SpinWheelCubit, Game2ChecklastbetCubit, Game2ClaimTicketCubit, Game2DrawtimeDateCubit, Game2TimerCubit,
    Game2Last10dataCubit, Game2WinningNumberCubit, Game2Betcubit,
    BetplaceMessageCubit, Game1XvalueCountCubit, StoreGame1TicketCubit, Game1PrevBlinkCubit, Game1SpinWheelCubit,
    Game1ChecklastbetCubit, Game1ClaimTicketCubit, Game1DrawtimeDateCubit, Game1TimerCubit, Game1Last10dataCubit,
    Game1WinningNumberCubit, Game1Betcubit,
    AuthCubit, DepositBlinkingCubit>;

template <class... T>
constexpr int count(List<T...>)
{
    // The number of types in the pack.
    return int(sizeof...(T));
}

// Calls check(i, name, registry-position, created-on-a-fresh-registry) for every entry.
template <class... T, class Check>
void forEach(List<T...>, Check &&check)
{
    // The comma fold calls check once per type, left to right, so i is that type's index. check is
    // a templated lambda, hence the explicit template operator call.
    int i = 0;
    (check.template operator()<T>(i++), ...);
}

} // namespace

class TestRegistryOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Test mode sends QStandardPaths to test locations instead of the user's own folders.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Timers listen to the session socket from their creation on; it is never connected here.
        if (!hasSessionSocket())
            createSessionSocket(QString());
    }
    // Disposes of the socket that initTestCase created.
    void cleanupTestCase() { disposeSessionSocket(); }

    void registersTheFiftyThreeContainersInOrder()
    {
        // Both the list's length and the registry's size are checked, so an entry added to only
        // one of them fails here.
        QCOMPARE(count(Containers{}), 53);
        Registry registry;
        registerContainers(registry);
        QCOMPARE(int(registry.size()), 53);
        // Any type at the wrong position fails with its name, actual position and expected
        // position.
        forEach(Containers{}, [&registry]<class T>(int i) {
            if (registry.position<T>() != i)
                QFAIL(qPrintable(QStringLiteral("%1 is registered at %2, expected %3")
                                     .arg(QLatin1String(typeid(T).name()))
                                     .arg(registry.position<T>())
                                     .arg(i)));
        });
    }

    // Each entry on a fresh registry: its creation only looks up entries before it.
    void eachEntryIsCreatableOnAFreshRegistry()
    {
        forEach(Containers{}, []<class T>(int) {
            // A new registry per entry, so nothing an earlier entry created is already there when
            // this entry is fetched.
            Registry registry;
            registerContainers(registry);
            try {
                // A std::exception thrown while creating the entry is reported with the type's
                // name and the exception's text.
                registry.get<T>();
            } catch (const std::exception &failure) {
                QFAIL(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(typeid(T).name()),
                                                                QString::fromUtf8(failure.what()))));
            }
            // Confirms that get really created the instance.
            QVERIFY(registry.isCreated<T>());
        });
    }
};

QTEST_GUILESS_MAIN(TestRegistryOrder)
#include "tst_registryorder.moc"
