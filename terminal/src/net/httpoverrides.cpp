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
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setProtocol(QSsl::TlsV1_2OrLater);
    c.setPeerVerifyMode(QSslSocket::VerifyPeer);
    c.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraCas);
    return c;
}

} // namespace

void MyHttpOverrides::install(const QString &extraCaFile)
{
    QList<QSslCertificate> extra;
    if (!extraCaFile.isEmpty()) {
        extra = QSslCertificate::fromPath(extraCaFile, QSsl::Pem);
        if (extra.isEmpty())
            throw Error(QStringLiteral("No PEM certificate could be read from the CA file \"%1\"").arg(extraCaFile));
    }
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
