/*
 * Builds the run's settings from the command line, with environment variables as the fallback for
 * the backend origin and the CA file, and checks each value before accepting it. parseCommandLine
 * fills at most one of error, output or config, and returns as soon as one is set. Help and
 * version answer before any value is checked. config() is a separate process-wide instance that
 * parseCommandLine does not write to.
 */
#include "app/config.h"

#include "tarvoversion.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace tarvo {

AppConfig &config()
{
    // A function-local static, constructed on the first call; it holds AppConfig's defaults until
    // someone assigns to it.
    static AppConfig c;
    return c;
}

QString appVersion() { return QStringLiteral(TARVO_VERSION); }

QString checkBackendOrigin(const QString &origin)
{
    const QUrl url(origin, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QStringLiteral("the backend must be an https:// origin, for example https://127.0.0.1:8443");
    if (!url.path().isEmpty() || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return QStringLiteral("the backend origin must not carry a path, query, fragment or user name");
    return {};
}

ConfigResult parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tarvo Terminal — retail betting terminal"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption backend(QStringLiteral("backend"),
                                     QStringLiteral("Backend origin (https://host[:port]); env TARVO_BACKEND."),
                                     QStringLiteral("ORIGIN"));
    const QCommandLineOption caFile(QStringLiteral("ca-file"),
                                    QStringLiteral("Extra CA certificate (PEM) to trust; env TARVO_CA_FILE."),
                                    QStringLiteral("PATH"));
    const QCommandLineOption windowed(QStringLiteral("windowed"), QStringLiteral("Run in a window, not full screen."));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size when windowed."),
                                  QStringLiteral("WxH"));
    parser.addOptions({backend, caFile, windowed, size});

    ConfigResult result;
    // Unknown options and options missing their value end here, with the parser's text and no
    // config.
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    // Help is answered before any value is checked, so "--help --backend=bad" still prints the
    // help.
    if (parser.isSet(QStringLiteral("help"))) {
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.output = QStringLiteral("tarvo-terminal %1\n").arg(appVersion());
        return result;
    }

    AppConfig c;
    QString origin = parser.value(backend);
    // The option wins over the variable. When both are empty, AppConfig's default origin stays.
    if (origin.isEmpty())
        origin = qEnvironmentVariable("TARVO_BACKEND");
    if (!origin.isEmpty()) {
        if (const QString why = checkBackendOrigin(origin); !why.isEmpty()) {
            result.error = QStringLiteral("Invalid backend origin \"%1\": %2").arg(origin, why);
            return result;
        }
        c.backendOrigin = origin;
    }
    // "--ca-file=" with an empty value counts as set, so TARVO_CA_FILE is not consulted and only
    // the system roots are used.
    c.caFile = parser.isSet(caFile) ? parser.value(caFile) : qEnvironmentVariable("TARVO_CA_FILE");
    // Readability is tested once, here. An unreadable path ends the parse instead of failing later
    // at connection time.
    if (!c.caFile.isEmpty() && !QFileInfo(c.caFile).isReadable()) {
        result.error = QStringLiteral("CA file \"%1\" cannot be read").arg(c.caFile);
        return result;
    }
    c.windowed = parser.isSet(windowed);
    if (parser.isSet(size)) {
        // Each side takes two to five digits. "1366x768" gives QSize(1366, 768), while "9x9",
        // "1366X768" and "100000x1" fail.
        static const QRegularExpression wxh(QStringLiteral(R"(^(\d{2,5})x(\d{2,5})$)"));
        const auto m = wxh.match(parser.value(size));
        if (!m.hasMatch()) {
            result.error = QStringLiteral("Invalid --size \"%1\": expected WxH, for example 1366x768")
                               .arg(parser.value(size));
            return result;
        }
        // Both captures are digits only, so toInt cannot fail here.
        c.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    result.config = c;
    return result;
}

} // namespace tarvo
