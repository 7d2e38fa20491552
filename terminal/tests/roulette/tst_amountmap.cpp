/*
 * Checks how numberAmounts spreads each bet key's stake over the numbers it covers and adds the
 * shares up per number, for both games. Every case reads the map back as (number text, amount)
 * pairs in the map's own order, so order is checked as well as value. Game3 floors each share to
 * ten-millionths and puts the leftover units on the first covered number. Game4 rounds each share
 * and can miss the stake by a unit. keyShares is checked on its own as an equal split.
 */
#include "roulette/amountmap.h"
#include "roulette/betkeys.h"

#include <QJsonObject>
#include <QTest>

#include <cmath>

using namespace tarvo;

using Expected = QList<QPair<QString, double>>;
Q_DECLARE_METATYPE(BetMap)

namespace {

// Keeps the map's iteration order, so the comparison fails on a reordering as well as on a wrong
// amount.
Expected entriesOf(const NumberAmounts &m)
{
    Expected out;
    for (const auto &[n, v] : m.entries())
        out.append({n, v});
    return out;
}

// Builds rows that share one amount, with each number written by numberText as the map writes its
// keys.
Expected same(const QList<int> &numbers, double value)
{
    Expected out;
    for (int n : numbers)
        out.append({numberText(n), value});
    return out;
}

// Rounds to whole ten-millionths so the binary error in a value like 3.3333334 cannot shift the
// sum; it gives exactly 33333334.
qint64 units(double rupees) { return std::llround(rupees * 1e7); }

} // namespace

class TestAmountMap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whole maps, compared exactly: the 7-decimal text read back is the value the backend gets.
    void game3_data()
    {
        QTest::addColumn<BetMap>("bets");
        QTest::addColumn<Expected>("expected");

        // 10 is 100000000 units; three ways that is 33333333 each with 1 left over, which goes to
        // 1, first in key order.
        QTest::newRow("trio 1/2/3, 10") << BetMap{{3010203, 10}}
                                        << Expected{{"1", 3.3333334}, {"2", 3.3333333}, {"3", 3.3333333}};
        Expected red = same({3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36}, 2.7777777);
        // 500000000 units over 18 numbers gives 27777777 each and leaves 14, so 1 gets 27777791.
        red.prepend({"1", 2.7777791});
        QTest::newRow("RED 50") << BetMap{{groupKey(kRed), 50}} << red;
        QTest::newRow("split 10") << BetMap{{1708, 10}} << Expected{{"7", 5.0}, {"8", 5.0}};
        QTest::newRow("quad 10") << BetMap{{21020405, 10}} << same({1, 2, 4, 5}, 2.5);
        Expected dozen = same({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0.8333333);
        dozen.prepend({"1", 0.8333337});
        QTest::newRow("1ST 12, 10") << BetMap{{groupKey(kFirstDozen), 10}} << dozen;
        // Amounts for one number add: 1 gets its straight 10 plus a third of the trio, and 0,
        // first in the trio key, takes the leftover unit.
        QTest::newRow("straight and trio add up")
            << BetMap{{1, 10}, {3000102, 10}}
            << Expected{{"0", 3.3333334}, {"1", 13.3333333}, {"2", 3.3333333}};
        QTest::newRow("zero-line trio keeps key order")
            << BetMap{{3000203, 100}} << Expected{{"0", 33.3333334}, {"2", 33.3333333}, {"3", 33.3333333}};
        QTest::newRow("ascending by number") << BetMap{{36, 10}, {0, 20}, {17, 50}}
                                             << Expected{{"0", 20.0}, {"17", 50.0}, {"36", 10.0}};
        // 2001 has no numbers in Game3, so nothing is staked anywhere.
        QTest::newRow("unknown group covers nothing") << BetMap{{groupKey(2001), 10}} << Expected{};
        QTest::newRow("empty") << BetMap{} << Expected{};
    }

    void game3()
    {
        QFETCH(BetMap, bets);
        QFETCH(Expected, expected);
        QCOMPARE(entriesOf(numberAmounts<Game3>(bets)), expected);
    }

    void game4_data()
    {
        QTest::addColumn<BetMap>("bets");
        QTest::addColumn<Expected>("expected");

        // No leftover is placed: the three shares total 9.9999999.
        QTest::newRow("trio 1/2/3, 10, no remainder")
            << BetMap{{3010203, 10}} << same({1, 2, 3}, 3.3333333);
        // Rounded, not floored: 50/18 = 2.7777…, written as 2.7777778 on every number.
        QTest::newRow("RED 50") << BetMap{{groupKey(kRed), 50}}
                                << same({1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36},
                                        2.7777778);
        QTest::newRow("straight 00") << BetMap{{37, 10}} << Expected{{"00", 10.0}};
        QTest::newRow("2001 0/00") << BetMap{{groupKey(2001), 10}} << Expected{{"0", 5.0}, {"00", 5.0}};
        QTest::newRow("2008 0/2/00") << BetMap{{groupKey(2008), 30}}
                                     << Expected{{"0", 10.0}, {"2", 10.0}, {"00", 10.0}};
        QTest::newRow("2006 00/1/2, 10") << BetMap{{groupKey(2006), 10}} << same({1, 2, 37}, 3.3333333);
        // 1 collects 10 straight, 3.3333333 from the trio and 5 from group 2007: 18.3333333.
        QTest::newRow("decimal sums per number")
            << BetMap{{3010203, 10}, {1, 10}, {groupKey(2007), 10}}
            << Expected{{"1", 18.3333333}, {"2", 3.3333333}, {"3", 3.3333333}, {"00", 5.0}};
    }

    void game4()
    {
        QFETCH(BetMap, bets);
        QFETCH(Expected, expected);
        QCOMPARE(entriesOf(numberAmounts<Game4>(bets)), expected);
    }

    // Sharing in ten-millionths keeps every bet whole across its numbers, whatever the mix.
    void game3SharesAddUpToTheBets()
    {
        BetMap bets{{3010203, 10}, {groupKey(kRed), 50}, {groupKey(kFirstDozen), 1000}, {groupKey(kOdd), 10},
                    {1708, 50}, {21020405, 100}, {groupKey(kTopColumn), 2000}, {3343536, 500}, {0, 10}};
        const NumberAmounts m = numberAmounts<Game3>(bets);
        // Integer units make this an exact check instead of a fuzzy one.
        qint64 sum = 0;
        for (const auto &e : m.entries())
            sum += units(e.second);
        QCOMPARE(sum, qint64(bets.total()) * 10000000);
    }

    void json()
    {
        // Group 2001 covers 0 and 00, so the JSON holds exactly those two keys.
        const QJsonObject o = numberAmounts<Game4>(BetMap{{groupKey(2001), 10}}).toJson();
        QCOMPARE(o.size(), 2);
        QCOMPARE(o.value("0").toDouble(), 5.0);
        QCOMPARE(o.value("00").toDouble(), 5.0);
    }

    void keyShares_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("count");
        QTest::newRow("straight") << 7 << 10 << 1;
        QTest::newRow("split") << 1708 << 10 << 2;
        QTest::newRow("trio") << 3010203 << 30 << 3;
        QTest::newRow("quad") << 21020405 << 20 << 4;
        QTest::newRow("dozen") << groupKey(kSecondDozen) << 120 << 12;
        QTest::newRow("column") << groupKey(kMiddleColumn) << 120 << 12;
        QTest::newRow("even-money") << groupKey(kHigh) << 180 << 18;
        // An unknown group yields no shares at all.
        QTest::newRow("unknown group") << groupKey(999) << 10 << 0;
    }

    void keyShares()
    {
        QFETCH(int, key);
        QFETCH(int, amount);
        QFETCH(int, count);
        const auto shares = tarvo::keyShares<Game3>(key, amount);
        QCOMPARE(int(shares.size()), count);
        for (const auto &[n, share] : shares)
            QCOMPARE(share, double(amount) / count);
    }
};

QTEST_GUILESS_MAIN(TestAmountMap)
#include "tst_amountmap.moc"
