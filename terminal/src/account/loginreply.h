#pragma once

#include "net/replyread.h"

#include <QJsonValue>
#include <QString>

namespace tarvo {

// A login reply that signs a retailer in: the session values it carries.
struct LoginAccepted {
    double balance = 0;
    QString username;
    int userId = 0;
};

// Declined: "success" is not true, or the account is not a retailer's. Unreadable: a retailer's
// reply whose balance or user id does not read. Never throws.
ReplyRead<LoginAccepted> readLoginReply(const QJsonValue &reply);

} // namespace tarvo
