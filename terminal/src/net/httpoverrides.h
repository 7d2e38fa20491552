#pragma once

#include <QSslConfiguration>
#include <QString>

namespace tarvo {

// The TLS settings of every HTTPS connection (HTTP client and session socket): the system's
// trusted roots plus an optional extra CA, TLS 1.2 or newer, certificate errors never ignored.
class MyHttpOverrides {
public:
    static void install(const QString &extraCaFile);
    static QSslConfiguration sslConfiguration();
};

} // namespace tarvo
