#pragma once

#include <QJsonObject>
#include <QString>

namespace tarvo::test {

class TestBackend;

// Starts `backend` with one retailer and points the app's HTTP client at it. False (with
// backend.error()) on failure.
bool startWithRetailer(TestBackend &backend, const QString &user, const QString &password, double balance);

// Signs `user` in through the app's HTTP client, without a device id; the session cookies land
// in its jar. Returns the login reply.
QJsonObject signInRetailer(const QString &user, const QString &password);

} // namespace tarvo::test
