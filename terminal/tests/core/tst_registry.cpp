/*
 * Exercises Registry's lazy, ordered construction: entries are added with optional factories,
 * built on the first get(), and destroyed in reverse creation order when the registry goes. The
 * test types log their constructors and destructors into g_events, so each test reads the exact
 * lifecycle sequence from one list, which init() clears before every test.
 */
#include "core/registry.h"

#include <QtTest>

using namespace tarvo;

namespace {
// Shared by all test types; only init() clears it, so a test that checks a later phase clears it
// itself first.
QStringList g_events;

struct A {
    A() { g_events << QStringLiteral("A"); }
    ~A() { g_events << QStringLiteral("~A"); }
};
struct B {
    explicit B(A &a) : a(a) { g_events << QStringLiteral("B"); }
    ~B() { g_events << QStringLiteral("~B"); }
    A &a;
};
struct C {
    C() { g_events << QStringLiteral("C"); }
};
struct Unregistered {};

// A registry in the table's order: A, B(A), C.
void fill(Registry &r)
{
    r.add<A>();
    // B has no default constructor, so its factory fetches A from the registry it is handed, which
    // makes A a dependency created just before B.
    r.add<B>([](Registry &reg) { return std::make_unique<B>(reg.get<A>()); });
    r.add<C>();
}
} // namespace

class TestRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { g_events.clear(); }

    void createsLazilyOnFirstLookupOnly()
    {
        Registry r;
        fill(r);
        QVERIFY(g_events.isEmpty());
        QVERIFY(!r.isCreated<A>());
        A &first = r.get<A>();
        A &second = r.get<A>();
        QCOMPARE(&first, &second);
        QCOMPARE(g_events, QStringList{"A"});
    }

    void dependencyIsCreatedFirstAndShared()
    {
        Registry r;
        fill(r);
        B &b = r.get<B>();
        QCOMPARE(&b.a, &r.get<A>());
        QCOMPARE(g_events, (QStringList{"A", "B"}));
    }

    void entriesAreCreatedInFirstLookupOrderAndDestroyedInReverse()
    {
        {
            Registry r;
            fill(r);
            r.get<C>();
            r.get<B>();
            QCOMPARE(g_events, (QStringList{"C", "A", "B"}));
            // Indices follow the add order in fill(): A is 0, B is 1, C is 2. C first, then A
            // pulled in by B's factory, then B gives {2, 0, 1}.
            QCOMPARE(r.creationOrder(), (std::vector<size_t>{2, 0, 1}));
            g_events.clear();
        }
        // C's destructor logs nothing, so only ~B then ~A appear, the reverse of A-then-B
        // creation.
        QCOMPARE(g_events, (QStringList{"~B", "~A"}));
    }

    void creationMayOnlyLookUpEarlierEntries()
    {
        Registry r;
        r.add<A>([](Registry &reg) {
            reg.get<C>(); // C stands after A
            return std::make_unique<A>();
        });
        r.add<C>();
        // A's factory asks for C, which was added after A, so get<A>() throws and neither entry is
        // left created.
        QVERIFY_THROWS_EXCEPTION(Error, r.get<A>());
        QVERIFY(!r.isCreated<A>());
        QVERIFY(!r.isCreated<C>());
    }

    void creationMayNotLookUpItself()
    {
        Registry r;
        r.add<A>([](Registry &reg) {
            reg.get<A>();
            return std::make_unique<A>();
        });
        QVERIFY_THROWS_EXCEPTION(Error, r.get<A>());
    }

    void unregisteredLookupFailsLoudly()
    {
        Registry r;
        fill(r);
        try {
            r.get<Unregistered>();
            QFAIL("lookup of an unregistered class succeeded");
        } catch (const Error &e) {
            QVERIFY(e.message().contains(QLatin1String("no entry")));
        }
    }

    void registeringTwiceFails()
    {
        Registry r;
        r.add<A>();
        QVERIFY_THROWS_EXCEPTION(Error, r.add<A>());
    }

    void weakHandleExpiresWithTheRegistry()
    {
        std::weak_ptr<A> handle;
        {
            Registry r;
            fill(r);
            handle = r.weak<A>();
            QVERIFY(r.isCreated<A>());
            QCOMPARE(handle.lock().get(), &r.get<A>());
        }
        QVERIFY(handle.expired());
    }

    void currentRegistryIsClearedWhenItGoes()
    {
        {
            Registry r;
            Registry::setCurrent(&r);
            QVERIFY(Registry::hasCurrent());
        }
        QVERIFY(!Registry::hasCurrent());
        QVERIFY_THROWS_EXCEPTION(Error, Registry::current());
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
