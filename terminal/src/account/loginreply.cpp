/*
 * Turns a login reply into one of three outcomes. It is declined unless "success" is true and the
 * role is retailer. It is unreadable when the balance or the user id does not parse. Otherwise it
 * carries the accepted session values.
 */
#include "account/loginreply.h"

#include <QJsonObject>

#include <cmath>

namespace tarvo {

ReplyRead<LoginAccepted> readLoginReply(const QJsonValue &reply)
{
    const QJsonObject object = reply.toObject();
    if (object.value(QLatin1String("success")) != QJsonValue(true)
        || object.value(QLatin1String("userRole")) != QJsonValue(QStringLiteral("retailer")))
        return Declined{};

    // "userBalance" comes as a number or as its text.
    const QJsonValue balanceValue = object.value(QLatin1String("userBalance"));
    // A number sets ok and its value at once. A string is parsed after trimming, so " 12.50 "
    // gives 12.5. Any other type, or a missing key, leaves ok false.
    bool ok = balanceValue.isDouble();
    double balance = balanceValue.toDouble();
    if (balanceValue.isString())
        balance = balanceValue.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(balance))
        return UnreadableReply{QStringLiteral("the login reply's userBalance is not a number")};

    const QJsonValue idValue = object.value(QLatin1String("userId"));
    const double id = idValue.toDouble();
    // The id must be a whole JSON number no larger in magnitude than 2147483647. 42 passes, while
    // 42.5, 3e9, a string id and a missing id all fail.
    if (!idValue.isDouble() || id != std::floor(id) || std::abs(id) > 2147483647.0)
        return UnreadableReply{QStringLiteral("the login reply's userId is not an integer")};

    // A missing "username" gives an empty name rather than refusing the reply.
    return LoginAccepted{balance, object.value(QLatin1String("username")).toString(), int(id)};
}

} // namespace tarvo
