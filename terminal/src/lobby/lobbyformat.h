#pragma once

#include <QString>

namespace tarvo {

// "₹ 1500.50": the balance with exactly two decimals.
QString balanceText(double balance);
// "Deposit ₹1500.5", "Deposit ₹2000.0": the shortest decimal form, at least one fractional digit.
QString depositText(double amount);
// The shortest text that reads back as `value`, with at least one fractional digit.
QString shortestDecimal(double value);

} // namespace tarvo
