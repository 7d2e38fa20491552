#pragma once

#include <QValidator>

namespace tarvo {

// Lets an amount field take only what may become an amount (parseMoneyAmount): other characters
// are refused as they are typed or pasted.
class MoneyAmountValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

} // namespace tarvo
