/*
 * Tests for Cubit, a state holder that notifies its listeners on each emit. They cover the order
 * of notification, whether equal states notify, listeners that cancel or add others during a
 * notification, subscriptions bound to an owner object or outliving their cubit, and a throwing
 * listener being logged while the others are still called.
 */
#include "core/cubit.h"
#include "core/errorlog.h"

#include <QtTest>

#include <stdexcept>

using namespace tarvo;

namespace {
struct Counter {
    int value = 0;
    // The defaulted equality lets the content-compared variant tell equal states apart.
    bool operator==(const Counter &) const = default;
};
} // namespace

class TestCubit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notifiesInSubscriptionOrder()
    {
        Cubit<int> cubit(0);
        QStringList calls;
        auto a = cubit.listen([&](int v) { calls << QStringLiteral("a%1").arg(v); });
        auto b = cubit.listen([&](int v) { calls << QStringLiteral("b%1").arg(v); });
        auto c = cubit.listen([&](int v) { calls << QStringLiteral("c%1").arg(v); });
        cubit.emit(1);
        cubit.emit(2);
        QCOMPARE(calls, (QStringList{"a1", "b1", "c1", "a2", "b2", "c2"}));
    }

    void plainStatesNotifyEvenWhenEqual()
    {
        // With the default second argument, every emit notifies, even one equal to the current
        // state.
        Cubit<Counter> cubit(Counter{});
        int calls = 0;
        auto sub = cubit.listen([&](const Counter &) { ++calls; });
        cubit.emit(Counter{});
        cubit.emit(Counter{});
        QCOMPARE(calls, 2);
    }

    void contentComparedStatesSkipEqualEmissions()
    {
        // With true, an emit equal to the current state is skipped: Counter{} and the second
        // Counter{5} notify no one, the first Counter{5} notifies once, and the state becomes 5.
        Cubit<Counter, true> cubit(Counter{});
        int calls = 0;
        auto sub = cubit.listen([&](const Counter &) { ++calls; });
        cubit.emit(Counter{});
        QCOMPARE(calls, 0);
        cubit.emit(Counter{5});
        cubit.emit(Counter{5});
        QCOMPARE(calls, 1);
        QCOMPARE(cubit.state().value, 5);
    }

    void listenerMayUnsubscribeOthersDuringNotification()
    {
        Cubit<int> cubit(0);
        QStringList calls;
        Subscription b;
        auto a = cubit.listen([&](int) {
            calls << QStringLiteral("a");
            // a cancels b during the first notification: b, later in order, is not called, c still
            // is, and two listeners remain.
            b.cancel();
        });
        b = cubit.listen([&](int) { calls << QStringLiteral("b"); });
        auto c = cubit.listen([&](int) { calls << QStringLiteral("c"); });
        cubit.emit(1);
        QCOMPARE(calls, (QStringList{"a", "c"}));
        QCOMPARE(cubit.listenerCount(), 2);
    }

    void listenerAddedDuringNotificationWaitsForNextState()
    {
        Cubit<int> cubit(0);
        QList<int> late;
        std::vector<Subscription> subs;
        subs.push_back(cubit.listen([&](int v) {
            if (v == 1)
                subs.push_back(cubit.listen([&](int w) { late << w; }));
        }));
        cubit.emit(1);
        QVERIFY(late.isEmpty());
        cubit.emit(2);
        QCOMPARE(late, QList<int>{2});
    }

    void listenerMayCancelItself()
    {
        Cubit<int> cubit(0);
        int calls = 0;
        Subscription self;
        self = cubit.listen([&](int) {
            ++calls;
            // Cancels from inside its own call, so the second emit no longer reaches it.
            self.cancel();
        });
        cubit.emit(1);
        cubit.emit(2);
        QCOMPARE(calls, 1);
    }

    void subscriptionEndsWithItsOwner()
    {
        Cubit<int> cubit(0);
        int calls = 0;
        auto *owner = new QObject;
        // No Subscription is kept; deleting the owner ends the listener and removes it from the
        // count.
        cubit.listen(owner, [&](int) { ++calls; });
        cubit.emit(1);
        delete owner;
        cubit.emit(2);
        QCOMPARE(calls, 1);
        QCOMPARE(cubit.listenerCount(), 0);
    }

    void throwingListenerIsLoggedAndTheRestStillNotified()
    {
        QTemporaryDir dir;
        qputenv("APPDATA", dir.path().toLocal8Bit());
        // The installation folder does not exist, so only the user copy under APPDATA is read.
        errorlog::setExecutablePathForTesting(dir.filePath(QStringLiteral("a/b/bin/exe")));

        Cubit<int> cubit(0);
        QStringList calls;
        auto a = cubit.listen([&](int v) { calls << QStringLiteral("a%1").arg(v); });
        Subscription b = cubit.listen([&](int v) {
            calls << QStringLiteral("b%1").arg(v);
            throw std::runtime_error("listener broke");
        });
        Subscription c = cubit.listen([&](int v) { calls << QStringLiteral("c%1").arg(v); });
        auto d = cubit.listen([&](int v) {
            calls << QStringLiteral("d%1").arg(v);
            c.cancel(); // cancelled during the same notification
        });
        cubit.emit(1);
        cubit.emit(2);
        // b throws on each emit, yet the listeners after it still run. c is called in the first
        // round, then cancelled by d, so it is missing from the second.
        QCOMPARE(calls, (QStringList{"a1", "b1", "c1", "d1", "a2", "b2", "d2"}));
        // a, b and d remain.
        QCOMPARE(cubit.listenerCount(), 3); // the cancelled entry was compacted despite the throw

        errorlog::setExecutablePathForTesting({});
        QFile log(errorlog::userLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // One record per throw over the two emits, each naming Cubit.notify as its source.
        QCOMPARE(text.count(QLatin1String("listener broke")), 2);
        QVERIFY(text.contains(QLatin1String("Cubit.notify")));
        qunsetenv("APPDATA");
    }

    void subscriptionOutlivingItsCubitIsHarmless()
    {
        Subscription sub;
        {
            Cubit<int> cubit(0);
            sub = cubit.listen([](int) {});
            QVERIFY(sub.active());
        }
        // Once the cubit is gone the subscription reports inactive, and calling cancel on it is
        // still allowed.
        QVERIFY(!sub.active());
        sub.cancel();
    }
};

QTEST_GUILESS_MAIN(TestCubit)
#include "tst_cubit.moc"
