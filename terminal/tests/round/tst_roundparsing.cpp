/*
 * Tests the helpers that read server values which may arrive either as JSON numbers or as their
 * text. Table rows cover parseCountdown, which falls back to 0. Other rows cover jsonText and
 * decimalFromText, which give no value when the input does not fit. A last test checks
 * strictInteger, which accepts only a whole JSON number.
 */
#include "round/jsontext.h"
#include "round/timercubit.h"

#include <QJsonObject>
#include <QTest>

using namespace tarvo;

// How server values that come as numbers or as their text are read.
class TestRoundParsing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Countdowns accept a whole JSON number, or text made only of digits with an optional leading
    // minus sign, so "07" gives 7 and "-1" gives -1. Anything else gives 0: fractions, a leading
    // space, null, absent values, bools, and text past the int range.
    void countdown_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << QJsonValue(7) << 7;
        QTest::newRow("text") << QJsonValue("7") << 7;
        QTest::newRow("zero") << QJsonValue(0) << 0;
        QTest::newRow("59 as text") << QJsonValue("59") << 59;
        QTest::newRow("leading zero") << QJsonValue("07") << 7;
        QTest::newRow("negative") << QJsonValue("-1") << -1;
        QTest::newRow("not numeric") << QJsonValue("abc") << 0;
        QTest::newRow("empty text") << QJsonValue("") << 0;
        QTest::newRow("spaces") << QJsonValue(" 7") << 0;
        QTest::newRow("fraction") << QJsonValue(7.5) << 0;
        QTest::newRow("fraction as text") << QJsonValue("7.0") << 0;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0;
        QTest::newRow("bool") << QJsonValue(true) << 0;
        // The value 99999999999 exceeds the int maximum of 2147483647, so it falls back to 0
        // rather than wrapping.
        QTest::newRow("too large") << QJsonValue("99999999999") << 0;
    }

    void countdown()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, expected);
        QCOMPARE(parseCountdown(value), expected);
    }

    void textForms_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("decimal"); // NaN: none
        // NaN marks rows where decimalFromText must give nothing. It is tested with qIsNaN because
        // NaN never compares equal to itself.
        const double none = qQNaN();
        QTest::newRow("whole number") << QJsonValue(123) << "123" << 123.0;
        QTest::newRow("decimal") << QJsonValue(1800.5) << "1800.5" << 1800.5;
        QTest::newRow("zero") << QJsonValue(0) << "0" << 0.0;
        QTest::newRow("text kept") << QJsonValue("950.25") << "950.25" << 950.25;
        // The text "00" is kept as written for text, while its decimal value is 0.
        QTest::newRow("double zero") << QJsonValue("00") << "00" << 0.0;
        QTest::newRow("non-numeric text") << QJsonValue("abc") << "abc" << none;
        // Null and object values give neither text nor a decimal.
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QString() << none;
        QTest::newRow("object") << QJsonValue(QJsonObject{}) << QString() << none;
    }

    void textForms()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QFETCH(double, decimal);
        // With value_or(QString()), a missing text compares equal to the row's null QString.
        QCOMPARE(jsonText(value).value_or(QString()), text);
        const auto parsed = decimalFromText(value);
        QCOMPARE(parsed.has_value(), !qIsNaN(decimal));
        if (parsed)
            QCOMPARE(*parsed, decimal);
    }

    // Only a whole JSON number is an integer where the record asks for one.
    void strictIntegers()
    {
        QCOMPARE(strictInteger(QJsonValue(4)), std::optional<int>(4));
        // Text "4" is refused here, although parseCountdown would read it.
        QCOMPARE(strictInteger(QJsonValue("4")), std::nullopt);
        QCOMPARE(strictInteger(QJsonValue(4.5)), std::nullopt);
        QCOMPARE(strictInteger(QJsonValue(QJsonValue::Null)), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestRoundParsing)
#include "tst_roundparsing.moc"
