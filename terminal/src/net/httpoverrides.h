#pragma once

#include <QSslConfiguration>
#include <QString>

namespace tarvo {

// The TLS settings of every HTTPS connection (HTTP client and session socket): the system's
// trusted roots plus an optional extra CA, TLS 1.2 or newer, certificate errors never ignored.
class MyHttpOverrides {
public:
    // Also makes these settings the process default, so every TLS connection made afterwards
    // uses them. Throws Error when `extraCaFile` holds no PEM certificate. May be called again
    // (tests); each call starts from the system roots.
    static void install(const QString &extraCaFile);
    // The installed settings; before install, the system roots alone.
    static QSslConfiguration sslConfiguration();
};

} // namespace tarvo
