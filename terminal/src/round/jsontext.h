#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace tarvo {

// Readers for server values that may come as numbers or as their text.

// The text form of a number or a text ("123" for 123, "12.5" for 12.5); none for anything else.
std::optional<QString> jsonText(const QJsonValue &value);
// A whole number written in decimal: an optional sign and digits only.
std::optional<int> parseInteger(const QString &text);
// The integer whose text form the value is (7 and "7" alike).
std::optional<int> integerFromText(const QJsonValue &value);
// A JSON number without a fraction (a text does not count).
std::optional<int> strictInteger(const QJsonValue &value);
// A finite decimal read from the value's text form.
std::optional<double> decimalFromText(const QJsonValue &value);

} // namespace tarvo
