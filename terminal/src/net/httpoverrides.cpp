#include "net/httpoverrides.h"

#include "core/error.h"

#include <QSslCertificate>

#include <optional>

namespace tarvo {

namespace {

std::optional<QSslConfiguration> &installed()
{
    static std::optional<QSslConfiguration> configuration;
    return configuration;
}

QSslConfiguration build(const QList<QSslCertificate> &extraCas)
{
    // Qt's own default, as it was before the first install replaced it.
    static const QSslConfiguration pristine = QSslConfiguration::defaultConfiguration();
    QSslConfiguration c = pristine;
    c.setProtocol(QSsl::TlsV1_2OrLater);
    c.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Setting any CA list turns off loading the system's roots on demand, so with an extra CA
    // the system's come in as a list too.
    if (!extraCas.isEmpty())
        c.setCaCertificates(MyHttpOverrides::systemRoots() + extraCas);
    return c;
}

} // namespace

QList<QSslCertificate> MyHttpOverrides::readCaFile(const QString &path)
{
    QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty())
        throw Error(QStringLiteral("No PEM certificate could be read from the CA file \"%1\"").arg(path));
    return certificates;
}

const QList<QSslCertificate> &MyHttpOverrides::systemRoots()
{
    static const QList<QSslCertificate> roots = QSslConfiguration::systemCaCertificates();
    return roots;
}

void MyHttpOverrides::install(const QString &extraCaFile)
{
    const QList<QSslCertificate> extra = extraCaFile.isEmpty() ? QList<QSslCertificate>() : readCaFile(extraCaFile);
    installed() = build(extra);
    QSslConfiguration::setDefaultConfiguration(*installed());
}

QSslConfiguration MyHttpOverrides::sslConfiguration()
{
    if (!installed())
        installed() = build({});
    return *installed();
}

} // namespace tarvo
