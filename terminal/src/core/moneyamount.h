#pragma once

#include <QString>

#include <optional>

namespace tarvo {

// Money a person types: digits, an optional point and at most two decimals, at most eight digits
// before the point, above 0. No sign, exponent, spaces or group separators.
inline constexpr int kMoneyIntegerDigits = 8;
inline constexpr int kMoneyDecimals = 2;

// The amount in rupees, or none when the text is not such an amount.
std::optional<double> parseMoneyAmount(const QString &text);

// Whether `text` may still become an amount by typing more (the empty text included): what an
// amount field lets through as it is typed.
bool isMoneyAmountPrefix(const QString &text);

} // namespace tarvo
