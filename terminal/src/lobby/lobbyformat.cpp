/*
 * Formats money for the lobby: two fixed decimals for the balance, the shortest round-trip decimal
 * for the deposit notice.
 */
#include "lobby/lobbyformat.h"

#include <QLocale>

namespace tarvo {

QString balanceText(double balance) { return QStringLiteral("₹ ") + QString::number(balance, 'f', 2); }

QString shortestDecimal(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // A whole value prints without a point, e.g. 3 as "3", which becomes "3.0".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString depositText(double amount) { return QStringLiteral("Deposit ₹") + shortestDecimal(amount); }

} // namespace tarvo
