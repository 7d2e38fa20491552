#include "net/socketio/backoff.h"

#include <QTest>

#include <climits>

using namespace tarvo::socketio;

class TestSocketIoBackoff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The official client's defaults: about 0.5–1.5 s, 1–3 s, 2–5 s, then 4–5 s.
    void defaultsInRange_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("0") << 0 << 500 << 1500;
        QTest::newRow("1") << 1 << 1000 << 3000;
        QTest::newRow("2") << 2 << 2000 << 5000;
        QTest::newRow("3") << 3 << 4000 << 5000;
        QTest::newRow("4") << 4 << 5000 << 5000;
        QTest::newRow("10") << 10 << 5000 << 5000;
        // Exponents that overflow a plain 2^n stay at the cap, never at zero.
        QTest::newRow("31") << 31 << 5000 << 5000;
        QTest::newRow("64") << 64 << 5000 << 5000;
        QTest::newRow("1100") << 1100 << 5000 << 5000;
        QTest::newRow("INT_MAX") << INT_MAX << 5000 << 5000;
    }
    void defaultsInRange()
    {
        QFETCH(int, attempt);
        QFETCH(int, low);
        QFETCH(int, high);
        const BackoffSettings settings;
        int seenLow = INT_MAX;
        int seenHigh = 0;
        for (double r : {0.0, 0.05, 0.1, 0.15, 0.25, 0.35, 0.49, 0.5, 0.75, 0.95, 0.999999}) {
            const int ms = reconnectDelayMs(attempt, settings, r);
            QVERIFY2(ms >= low && ms <= high, qPrintable(QStringLiteral("r=%1 gave %2").arg(r).arg(ms)));
            seenLow = std::min(seenLow, ms);
            seenHigh = std::max(seenHigh, ms);
        }
        // The jitter really moves both ways while below the cap.
        if (high > low) {
            QVERIFY(seenLow < 1000 << std::min(attempt, 3));
            QVERIFY(seenHigh > std::min(1000 << std::min(attempt, 3), 4999));
        }
        for (int i = 0; i < 200; ++i) {
            const int ms = reconnectDelayMs(attempt, settings);
            QVERIFY(ms >= low && ms <= high);
        }
    }

    void officialCoin()
    {
        // r = 0.25: tenths digit 2 (even) subtracts floor(0.25 × 0.5 × 1000) = 125.
        QCOMPARE(reconnectDelayMs(0, {}, 0.25), 875);
        // r = 0.35: tenths digit 3 (odd) adds 175.
        QCOMPARE(reconnectDelayMs(0, {}, 0.35), 1175);
        QCOMPARE(reconnectDelayMs(1, {}, 0.35), 2350);
    }

    void settingsOutOfRange()
    {
        QCOMPARE(reconnectDelayMs(0, {1000, 5000, 0.0}, 0.7), 1000);
        QCOMPARE(reconnectDelayMs(-3, {1000, 5000, 0.0}, 0.7), 1000);
        // A factor above 1 would go negative; it is held at 1.
        QVERIFY(reconnectDelayMs(0, {1000, 5000, 7.0}, 0.99) >= 0);
        QCOMPARE(reconnectDelayMs(0, {1000, 5000, 7.0}, 0.4), 600);
        QCOMPARE(reconnectDelayMs(5, {INT_MAX, INT_MAX, 0.5}, 0.99), INT_MAX);
        QCOMPARE(reconnectDelayMs(2, {1000, 5000, std::numeric_limits<double>::quiet_NaN()}, 0.3), 4000);
    }
};

QTEST_GUILESS_MAIN(TestSocketIoBackoff)
#include "tst_socketiobackoff.moc"
