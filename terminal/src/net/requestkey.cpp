/*
 * Adds a fresh random UUID string, without braces, under the request key field.
 */
#include "net/requestkey.h"

#include <QUuid>

namespace tarvo {

QJsonObject withNewRequestKey(QJsonObject body)
{
    body.insert(kRequestKeyField, QUuid::createUuid().toString(QUuid::WithoutBraces));
    return body;
}

} // namespace tarvo
