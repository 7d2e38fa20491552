/*
 * Reads JSON values whose numbers may arrive as numbers or as text. jsonText turns both into text.
 * parseInteger accepts only a sign and digits, and integerFromText chains the two. strictInteger
 * takes only whole JSON numbers in int range. decimalFromText parses the trimmed text as a finite
 * double.
 */
#include "round/jsontext.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace tarvo {

std::optional<QString> jsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Whole numbers print without a fraction, as the server wrote them.
    if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9007199254740992.0)
        return QString::number(qint64(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

std::optional<int> parseInteger(const QString &text)
{
    // A lone "-" or "", a space, or "1.0" gives nullopt; "+12" passes.
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text[j] < u'0' || text[j] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // toInt fails on overflow, so "99999999999" gives nullopt.
    const int n = text.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<int> integerFromText(const QJsonValue &value)
{
    const auto text = jsonText(value);
    return text ? parseInteger(*text) : std::nullopt;
}

std::optional<int> strictInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // 3.5, 1e10 and NaN give nullopt, which keeps the int cast within range.
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(d);
}

std::optional<double> decimalFromText(const QJsonValue &value)
{
    const auto text = jsonText(value);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Surrounding whitespace is allowed, and any non-finite result is rejected.
    const double d = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace tarvo
