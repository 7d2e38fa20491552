#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo {

// What the command line and the environment set for this run.
struct AppConfig {
    QString backendOrigin = QStringLiteral("https://127.0.0.1:8443");
    QString caFile;     // an extra CA for a private backend; empty: system roots only
    bool windowed = false;
    QSize size;         // window size when windowed; empty: the toolkit's choice
};

struct ConfigResult {
    std::optional<AppConfig> config;
    QString error;  // set when the arguments are refused
    QString output; // set when the program only answers (help, version) and ends with success
};

// The program's version, as the build's project version gives it.
QString appVersion();

// Reads the arguments (argv[0] first) and the TARVO_BACKEND / TARVO_CA_FILE variables.
ConfigResult parseCommandLine(const QStringList &arguments);
// Empty when `origin` is an https origin without path, query or fragment; else the reason.
QString checkBackendOrigin(const QString &origin);

// The configuration of the running process.
AppConfig &config();

} // namespace tarvo
