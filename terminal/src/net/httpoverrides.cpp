#include "net/httpoverrides.h"

#include "core/error.h"

#include <QCoro/QCoroFuture>
#include <QSslCertificate>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace tarvo {

namespace {

std::optional<QSslConfiguration> &installed()
{
    static std::optional<QSslConfiguration> configuration;
    return configuration;
}

struct CaFile {
    QList<QSslCertificate> certificates;
    QString error;
};

// Settings being read beside; `configuration` is empty once taken in.
struct Beside {
    std::optional<QFuture<CaFile>> caFile;
    std::optional<QFuture<QSslConfiguration>> configuration;
};

Beside &beside()
{
    static Beside pending;
    return pending;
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
    beside() = {};
    installed() = build(extra);
    QSslConfiguration::setDefaultConfiguration(*installed());
}

void MyHttpOverrides::installBeside(const QString &extraCaFile)
{
    beside().caFile = QtConcurrent::run([extraCaFile] {
        CaFile read;
        try {
            if (!extraCaFile.isEmpty())
                read.certificates = readCaFile(extraCaFile);
        } catch (const std::exception &failure) {
            read.error = QString::fromUtf8(failure.what());
        }
        return read;
    });
    // A refused file leaves the system's roots alone; start-up ends the process then anyway.
    beside().configuration =
        beside().caFile->then(QtFuture::Launch::Async, [](const CaFile &read) { return build(read.certificates); });
}

QCoro::Task<QString> MyHttpOverrides::caFileChecked()
{
    if (!beside().caFile)
        co_return QString();
    // Awaited, not continued: a future has one continuation, and the settings are this one's.
    const QFuture<CaFile> reading = *beside().caFile;
    co_await reading;
    co_return reading.result().error;
}

bool MyHttpOverrides::isSettled() { return !beside().configuration; }

QCoro::Task<> MyHttpOverrides::settled()
{
    if (isSettled())
        co_return;
    const QFuture<QSslConfiguration> reading = *beside().configuration;
    co_await reading;
    sslConfiguration(); // takes them in, unless another caller did meanwhile
}

QSslConfiguration MyHttpOverrides::sslConfiguration()
{
    if (!isSettled()) {
        const QFuture<QSslConfiguration> reading = *std::exchange(beside().configuration, std::nullopt);
        installed() = reading.result();
        QSslConfiguration::setDefaultConfiguration(*installed());
    }
    if (!installed())
        installed() = build({});
    return *installed();
}

} // namespace tarvo
