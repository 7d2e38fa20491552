/*
 * Checks money text against a digit-count pattern, both while it is being typed and as a final
 * positive amount.
 */
#include "core/moneyamount.h"

#include <QRegularExpression>

namespace tarvo {

namespace {

const QRegularExpression &prefixPattern()
{
    // Anchored at both ends with every part optional, so "", "12" and "12." all match as prefixes.
    static const QRegularExpression pattern(QStringLiteral(R"(^[0-9]{0,%1}(\.[0-9]{0,%2})?$)")
                                                .arg(kMoneyIntegerDigits)
                                                .arg(kMoneyDecimals));
    return pattern;
}

} // namespace

bool isMoneyAmountPrefix(const QString &text) { return prefixPattern().match(text).hasMatch(); }

std::optional<double> parseMoneyAmount(const QString &text)
{
    // At least one digit before the point; the point may end the text ("12.").
    if (text.isEmpty() || text.front() == QLatin1Char('.') || !isMoneyAmountPrefix(text))
        return std::nullopt;
    QString digits = text;
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    bool ok = false;
    const double amount = digits.toDouble(&ok);
    // Zero is refused, so "0" and "0.00" give no amount; "12." parses as 12.
    if (!ok || amount <= 0)
        return std::nullopt;
    return amount;
}

} // namespace tarvo
