/*
 * Pins down the integer encoding of roulette bet keys and the tables behind it: the key each kind
 * of bet gets, how decodeKey reads a key back, which numbers each group id covers in each game,
 * and the labels, number texts and chip lists. Keys are built from the covered numbers sorted
 * ascending, so any order the table passes them in gives one key, and decoding returns the sorted
 * order. The kind is read from the key's range alone, and the edge cases check each boundary.
 */
#include "roulette/betkeys.h"
#include "roulette/chipitem.h"
#include "roulette/roulettetraits.h"

#include <QTest>

#include <algorithm>

using namespace tarvo;

// Registered so BetKind can be a data column.
Q_DECLARE_METATYPE(BetKind)

class TestBetKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyGrammar_data()
    {
        QTest::addColumn<BetKind>("kind");
        QTest::addColumn<QList<int>>("numbers"); // as the table passes them, any order
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("decoded"); // the covered numbers in key order

        // A straight key is the number itself, with 00 as 37.
        QTest::newRow("straight 0") << BetKind::Straight << QList<int>{0} << 0 << QList<int>{0};
        QTest::newRow("straight 36") << BetKind::Straight << QList<int>{36} << 36 << QList<int>{36};
        QTest::newRow("straight 00") << BetKind::Straight << QList<int>{37} << 37 << QList<int>{37};
        // Split keys are 1000 + 100·low + high: 7 and 8 give 1000 + 700 + 8 = 1708 in either
        // order.
        QTest::newRow("split 7/8") << BetKind::Split << QList<int>{7, 8} << 1708 << QList<int>{7, 8};
        QTest::newRow("split 8/7") << BetKind::Split << QList<int>{8, 7} << 1708 << QList<int>{7, 8};
        QTest::newRow("split 0/3") << BetKind::Split << QList<int>{0, 3} << 1003 << QList<int>{0, 3};
        QTest::newRow("split 0/1") << BetKind::Split << QList<int>{1, 0} << 1001 << QList<int>{0, 1};
        // The largest split, 35/36, is 4536, still inside the split range.
        QTest::newRow("split 35/36") << BetKind::Split << QList<int>{36, 35} << 4536 << QList<int>{35, 36};
        QTest::newRow("split 0/00") << BetKind::Split << QList<int>{37, 0} << 1037 << QList<int>{0, 37};
        // Trio keys are 3000000 + 10000·a + 100·b + c with a < b < c, so 3,1,2 and 1,2,3 both give
        // 3010203.
        QTest::newRow("trio 3,1,2") << BetKind::Trio << QList<int>{3, 1, 2} << 3010203 << QList<int>{1, 2, 3};
        QTest::newRow("trio 1,2,3") << BetKind::Trio << QList<int>{1, 2, 3} << 3010203 << QList<int>{1, 2, 3};
        QTest::newRow("trio 0,2,3") << BetKind::Trio << QList<int>{0, 2, 3} << 3000203 << QList<int>{0, 2, 3};
        QTest::newRow("trio 0,1,2") << BetKind::Trio << QList<int>{2, 0, 1} << 3000102 << QList<int>{0, 1, 2};
        QTest::newRow("trio 34,35,36") << BetKind::Trio << QList<int>{36, 35, 34} << 3343536
                                       << QList<int>{34, 35, 36};
        // Quad keys are 20000000 + 1000000·a + 10000·b + 100·c + d over the sorted four: 1,2,4,5
        // gives 21020405, and 32,33,35,36 gives 52333536.
        QTest::newRow("quad 5,1,4,2") << BetKind::Quad << QList<int>{5, 1, 4, 2} << 21020405
                                      << QList<int>{1, 2, 4, 5};
        QTest::newRow("quad 32,33,35,36") << BetKind::Quad << QList<int>{32, 33, 36, 35} << 52333536
                                          << QList<int>{32, 33, 35, 36};
        QTest::newRow("quad 0,1,2,3") << BetKind::Quad << QList<int>{0, 1, 2, 3} << 20010203
                                      << QList<int>{0, 1, 2, 3};
        // Group keys are 4000000 + the group id; here the numbers column carries the id and
        // decoded stays empty.
        QTest::newRow("group RED") << BetKind::Group << QList<int>{kRed} << 4000013 << QList<int>{};
        QTest::newRow("group column") << BetKind::Group << QList<int>{kBottomColumn} << 4000103 << QList<int>{};
        QTest::newRow("group 0/00") << BetKind::Group << QList<int>{2001} << 4002001 << QList<int>{};
    }

    void keyGrammar()
    {
        QFETCH(BetKind, kind);
        QFETCH(QList<int>, numbers);
        QFETCH(int, key);
        QFETCH(QList<int>, decoded);

        switch (kind) {
        // No encoder exists for a straight, so only the decoding below is checked.
        case BetKind::Straight: break; // the key is the number
        case BetKind::Split: QCOMPARE(splitKey(numbers[0], numbers[1]), key); break;
        case BetKind::Trio: QCOMPARE(trioKey(numbers), std::optional<int>(key)); break;
        case BetKind::Quad: QCOMPARE(quadKey(numbers), std::optional<int>(key)); break;
        case BetKind::Group: QCOMPARE(groupKey(numbers[0]), key); break;
        }

        // A group must decode to its id; any other key must decode to its numbers in ascending
        // order, whatever order they were passed in.
        const DecodedKey d = decodeKey(key);
        QCOMPARE(d.kind, kind);
        if (kind == BetKind::Group)
            QCOMPARE(d.groupId, numbers[0]);
        else
            QCOMPARE(d.numbers, decoded);
    }

    void decodeRangeEdges_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<BetKind>("kind");
        // Kinds go by range: below 1000 straight, to 2999999 split, to 3999999 trio, to 19999999
        // group, from 20000000 quad; both sides of each boundary are checked.
        QTest::newRow("999") << 999 << BetKind::Straight;
        QTest::newRow("1000") << 1000 << BetKind::Split;
        QTest::newRow("2999999") << 2999999 << BetKind::Split;
        QTest::newRow("3000000") << 3000000 << BetKind::Trio;
        QTest::newRow("3999999") << 3999999 << BetKind::Trio;
        QTest::newRow("4000000") << 4000000 << BetKind::Group;
        QTest::newRow("19999999") << 19999999 << BetKind::Group;
        QTest::newRow("20000000") << 20000000 << BetKind::Quad;
    }

    void decodeRangeEdges()
    {
        QFETCH(int, key);
        QFETCH(BetKind, kind);
        QCOMPARE(decodeKey(key).kind, kind);
    }

    void wrongLengthHasNoKey()
    {
        // A trio needs exactly three numbers and a quad exactly four; any other length, empty
        // included, has no key.
        QCOMPARE(trioKey({1, 2}), std::nullopt);
        QCOMPARE(trioKey({1, 2, 3, 4}), std::nullopt);
        QCOMPARE(quadKey({1, 2, 4}), std::nullopt);
        QCOMPARE(quadKey({}), std::nullopt);
    }

    void groups_data()
    {
        QTest::addColumn<int>("groupId");
        QTest::addColumn<QList<int>>("game3");
        QTest::addColumn<QList<int>>("game4");

        // Inclusive on both ends, so (3, 36, 3) gives 3, 6, …, 36.
        auto range = [](int from, int to, int step = 1) {
            QList<int> out;
            for (int n = from; n <= to; n += step)
                out.append(n);
            return out;
        };
        const QList<int> red{1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
        const QList<int> black{2, 4, 6, 8, 10, 11, 13, 15, 17, 20, 22, 24, 26, 28, 29, 31, 33, 35};
        const QList<int> none;

        // Ids 1–3 are the dozens, 11–16 the outside bets and 101–103 the columns, covering the
        // same numbers in both games.
        QTest::newRow("1ST 12") << 1 << range(1, 12) << range(1, 12);
        QTest::newRow("2ND 12") << 2 << range(13, 24) << range(13, 24);
        QTest::newRow("3RD 12") << 3 << range(25, 36) << range(25, 36);
        QTest::newRow("1-18") << 11 << range(1, 18) << range(1, 18);
        QTest::newRow("EVEN") << 12 << range(2, 36, 2) << range(2, 36, 2);
        QTest::newRow("RED") << 13 << red << red;
        QTest::newRow("BLACK") << 14 << black << black;
        QTest::newRow("ODD") << 15 << range(1, 35, 2) << range(1, 35, 2);
        QTest::newRow("19-36") << 16 << range(19, 36) << range(19, 36);
        QTest::newRow("column 101") << 101 << range(3, 36, 3) << range(3, 36, 3);
        QTest::newRow("column 102") << 102 << range(2, 35, 3) << range(2, 35, 3);
        QTest::newRow("column 103") << 103 << range(1, 34, 3) << range(1, 34, 3);
        // Ids from 2001 cover numbers only in Game4, with 37 for 00. The lists are compared in
        // this exact order, which need not ascend: 2005 is 37 then 2.
        QTest::newRow("2001") << 2001 << none << QList<int>{0, 37};
        QTest::newRow("2002") << 2002 << none << QList<int>{0, 3};
        QTest::newRow("2003") << 2003 << none << QList<int>{0, 2, 3};
        QTest::newRow("2004") << 2004 << none << QList<int>{0, 2};
        QTest::newRow("2005") << 2005 << none << QList<int>{37, 2};
        QTest::newRow("2006") << 2006 << none << QList<int>{37, 1, 2};
        QTest::newRow("2007") << 2007 << none << QList<int>{37, 1};
        QTest::newRow("2008") << 2008 << none << QList<int>{0, 2, 37};
        // Ids between the ranges and past 2008 cover nothing in either game.
        QTest::newRow("unknown 0") << 0 << none << none;
        QTest::newRow("unknown 17") << 17 << none << none;
        QTest::newRow("unknown 2009") << 2009 << none << none;
    }

    void groups()
    {
        QFETCH(int, groupId);
        QFETCH(QList<int>, game3);
        QFETCH(QList<int>, game4);
        QCOMPARE(groupNumbers<Game3>(groupId), game3);
        QCOMPARE(groupNumbers<Game4>(groupId), game4);
        // Going through the group's key must give the same list as asking for the id.
        QCOMPARE(coveredNumbers<Game3>(groupKey(groupId)), game3);
        QCOMPARE(coveredNumbers<Game4>(groupKey(groupId)), game4);
    }

    void redAndBlackSplitTheNumbers()
    {
        // Sorted together, red and black must be exactly 1 to 36: no number in both, none left
        // out, no zero.
        QList<int> all = groupNumbers<Game3>(kRed) + groupNumbers<Game3>(kBlack);
        std::sort(all.begin(), all.end());
        QList<int> expected;
        for (int n = 1; n <= 36; ++n)
            expected.append(n);
        QCOMPARE(all, expected);
    }

    void labels()
    {
        const QStringList expected{"1ST 12", "2ND 12", "3RD 12"};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(groupLabel(i + 1), expected[i]);
        const QStringList outside{"1-18", "EVEN", "RED", "BLACK", "ODD", "19-36"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(groupLabel(i + 11), outside[i]);
        // A column id has an empty label.
        QVERIFY(groupLabel(101).isEmpty());
    }

    void numberTexts()
    {
        QCOMPARE(numberText(0), QStringLiteral("0"));
        QCOMPARE(numberText(36), QStringLiteral("36"));
        // Double zero is written "00", not as its number.
        QCOMPARE(numberText(kDoubleZero), QStringLiteral("00"));
    }

    void chipLists()
    {
        const QList<int> values{10, 50, 100, 500, 1000, 2000};
        const auto &g3 = rouletteChips<Game3>();
        const auto &g4 = rouletteChips<Game4>();
        QCOMPARE(g3.size(), 6);
        QCOMPARE(g4.size(), 6);
        // Both games list the same six values in ascending order, and the image index is
        // one-based, so the first chip is Coin 1.
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(g3[i].value, values[i]);
            QCOMPARE(g4[i].value, values[i]);
            QCOMPARE(g3[i].imagePath, QStringLiteral("assets/game3/Coin %1.png").arg(i + 1));
            QCOMPARE(g4[i].imagePath, QStringLiteral("assets/game4/Coin %1.png").arg(i + 1));
        }
    }
};

QTEST_GUILESS_MAIN(TestBetKeys)
#include "tst_betkeys.moc"
