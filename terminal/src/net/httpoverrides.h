#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QSslCertificate>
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
    // Start-up's install: the extra CA and the system's roots are read on a worker, so the
    // window need not wait for them. caFileChecked() completes with the CA file's error text
    // (empty when it holds a certificate); requests made before settled() has completed await it.
    static void installBeside(const QString &extraCaFile);
    static QCoro::Task<QString> caFileChecked();
    static bool isSettled();
    // Takes the settings read beside in (once they are read); at once when none are pending.
    static QCoro::Task<> settled();
    // The certificates of a CA file; throws Error when it holds no PEM certificate.
    static QList<QSslCertificate> readCaFile(const QString &path);
    // The system's trusted roots, read once per process (hundreds of files, so slow on a busy
    // machine); safe from any thread, so start-up can read them beside its other loading.
    // Without an extra CA they are never read: TLS then loads the roots it needs on demand.
    static const QList<QSslCertificate> &systemRoots();
    // The installed settings; before install, the system roots alone. Waits for settings still
    // read beside, which is why requests await settled() first.
    static QSslConfiguration sslConfiguration();
};

} // namespace tarvo
