#pragma once

#include "net/replyread.h"

#include <QJsonValue>
#include <QString>

namespace tarvo {

// Readers of the lobby's replies: each reads a reply whole and returns what it says, before any
// of it is applied. They never throw.

// The first pending transfer; an amount of 0 or less means there is none to show.
struct PendingTransfer {
    double amount = 0;
    QString transactionId;
};
ReplyRead<PendingTransfer> readPendingReply(const QJsonValue &reply);

// The parent agent's role name ("Agent" when the reply names none).
struct ParentAgent {
    QString role;
};
ReplyRead<ParentAgent> readParentAgentReply(const QJsonValue &reply);

// A withdrawal request or a transfer acceptance that the backend accepted.
struct Accepted {};
ReplyRead<Accepted> readAcceptanceReply(const QJsonValue &reply);

} // namespace tarvo
