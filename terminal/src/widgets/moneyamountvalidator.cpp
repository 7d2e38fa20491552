/*
 * Returns Invalid when no amount can begin with the input, Acceptable once it parses, and
 * Intermediate otherwise.
 */
#include "widgets/moneyamountvalidator.h"

#include "core/moneyamount.h"

namespace tarvo {

QValidator::State MoneyAmountValidator::validate(QString &input, int &) const
{
    if (!isMoneyAmountPrefix(input))
        return Invalid;
    return parseMoneyAmount(input) ? Acceptable : Intermediate;
}

} // namespace tarvo
