// Writes every asset the terminal needs into the folder given as the only argument.
#include "assetgen.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    // The GUI application must exist before any QFont or text drawing in the generators.
    QGuiApplication app(argc, argv);
    // Exit codes: 2 for wrong usage, 1 when the folder cannot be made or any write failed, 0
    // otherwise.
    if (argc != 2) {
        QTextStream(stderr) << "usage: tarvo-assetgen OUTPUT_DIR\n";
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) {
        QTextStream(stderr) << "cannot create " << out << '\n';
        return 1;
    }
    assetgen::Writer writer(out);
    // Each registered generator runs once against the same writer; failures collect in it instead
    // of stopping the loop.
    for (const auto &generate : assetgen::generators())
        generate(writer);
    if (!writer.failures().isEmpty()) {
        QTextStream(stderr) << writer.failures().join(QLatin1Char('\n')) << '\n';
        return 1;
    }
    return 0;
}
