/*
 * Checks one table of typed texts two ways. parseMoneyAmount must give the number or nothing, and
 * MoneyAmountValidator must grade the same text as it would while it is typed, with the cursor at
 * its end. Each row so ties the parser and the field's filter to a single rule.
 */
#include "core/moneyamount.h"
#include "widgets/moneyamountvalidator.h"

#include <QTest>

using namespace tarvo;

// Money a person types is a plain decimal: the field refuses anything else as it is typed, and
// the check before sending uses the same rule.
class TestMoneyAmount : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        // The test compares value_or(0.0), so a rejected text expects 0.0. The "0" and "0.00" rows
        // therefore cannot tell a refused text from a parsed zero.
        QTest::addColumn<double>("amount");              // 0: not an amount
        QTest::addColumn<int>("whileTyping");            // QValidator::State
        // Texts that more typing could still turn into an amount, such as empty, zero or ".5", are
        // Intermediate. Texts that no further typing can mend are Invalid.
        const int refused = QValidator::Invalid, unfinished = QValidator::Intermediate, done = QValidator::Acceptable;
        QTest::newRow("whole") << "1000" << 1000.0 << done;
        QTest::newRow("two decimals") << "99.05" << 99.05 << done;
        QTest::newRow("trailing point") << "12." << 12.0 << done;
        QTest::newRow("largest") << "99999999.99" << 99999999.99 << done;
        QTest::newRow("smallest") << "0.01" << 0.01 << done;
        QTest::newRow("empty") << "" << 0.0 << unfinished;
        QTest::newRow("zero") << "0" << 0.0 << unfinished;
        QTest::newRow("zero with decimals") << "0.00" << 0.0 << unfinished;
        QTest::newRow("point first") << ".5" << 0.0 << unfinished;
        QTest::newRow("exponent") << "1e3" << 0.0 << refused;
        QTest::newRow("three decimals") << "100.001" << 0.0 << refused;
        QTest::newRow("nine digits") << "100000000" << 0.0 << refused;
        QTest::newRow("negative") << "-5" << 0.0 << refused;
        QTest::newRow("plus sign") << "+5" << 0.0 << refused;
        QTest::newRow("spaces") << " 5" << 0.0 << refused;
        QTest::newRow("comma") << "1,000" << 0.0 << refused;
        QTest::newRow("two points") << "1.2.3" << 0.0 << refused;
        QTest::newRow("infinity") << "inf" << 0.0 << refused;
        QTest::newRow("hex") << "0x10" << 0.0 << refused;
        QTest::newRow("other script digits") << "\u0661\u0662" << 0.0 << refused;
    }

    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(double, amount);
        QFETCH(int, whileTyping);
        QCOMPARE(parseMoneyAmount(text).value_or(0.0), amount);
        MoneyAmountValidator validator;
        // validate() takes the cursor position by reference; setting it to the text's length
        // places the cursor after the last typed character.
        int pos = int(text.size());
        QCOMPARE(int(validator.validate(text, pos)), whileTyping);
    }
};

QTEST_GUILESS_MAIN(TestMoneyAmount)
#include "tst_moneyamount.moc"
