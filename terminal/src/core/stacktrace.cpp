#include "core/stacktrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace tarvo {

namespace {

QString demangle(const char *name)
{
    if (!name)
        return QStringLiteral("??");
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                std::free);
    return QString::fromUtf8(status == 0 && out ? out.get() : name);
}

// Sources compiled with relative names (compiler caches do that) are resolved against
// their compilation folder.
QString absoluteSource(const QString &file, const char *compDir)
{
    if (QDir::isAbsolutePath(file) || !compDir)
        return file;
    return QDir::cleanPath(QString::fromUtf8(compDir) + QLatin1Char('/') + file);
}

// Where separate debug information is looked for (by build id, then by debug link): the system's
// places, and the same layout relative to the executable, so that a package and its debug-symbols
// package unpacked side by side anywhere resolve as they do when installed.
char **debugInfoPath()
{
    static QByteArray path = [] {
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        QByteArray p = ":.debug:/usr/lib/debug";
        if (!exe.isEmpty()) {
            const QString beside = QDir::cleanPath(QFileInfo(exe).absolutePath() + QStringLiteral("/../lib/debug"));
            if (beside != QLatin1String("/usr/lib/debug"))
                p += ':' + QFile::encodeName(beside);
        }
        return p;
    }();
    static char *data = path.data();
    return &data;
}

class Resolver {
public:
    Resolver()
    {
        callbacks_.find_elf = dwfl_linux_proc_find_elf;
        callbacks_.find_debuginfo = dwfl_standard_find_debuginfo;
        callbacks_.debuginfo_path = debugInfoPath();
        dwfl_ = dwfl_begin(&callbacks_);
        if (dwfl_) {
            dwfl_report_begin(dwfl_);
            dwfl_linux_proc_report(dwfl_, getpid());
            dwfl_report_end(dwfl_, nullptr, nullptr);
        }
    }
    ~Resolver()
    {
        if (dwfl_)
            dwfl_end(dwfl_);
    }

    QString frame(int index, void *address) const
    {
        // Return addresses point past the call; look up the call itself.
        const auto pc = reinterpret_cast<Dwarf_Addr>(address) - 1;
        Dwfl_Module *module = dwfl_ ? dwfl_addrmodule(dwfl_, pc) : nullptr;
        const char *symbol = module ? dwfl_module_addrname(module, pc) : nullptr;
        QString where;
        if (module) {
            if (Dwfl_Line *line = dwfl_module_getsrc(module, pc)) {
                int lineNo = 0;
                int column = 0;
                if (const char *file = dwfl_lineinfo(line, nullptr, &lineNo, &column, nullptr, nullptr))
                    where = QStringLiteral("file://%1:%2:%3")
                                .arg(absoluteSource(QString::fromUtf8(file), dwfl_line_comp_dir(line)))
                                .arg(lineNo)
                                .arg(column);
            }
            if (where.isEmpty()) {
                const char *binary = nullptr;
                dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr, nullptr, &binary, nullptr);
                where = QString::fromUtf8(binary ? binary : "??");
            }
        }
        return QStringLiteral("#%1 %2 (%3)").arg(index).arg(demangle(symbol), where);
    }

private:
    Dwfl_Callbacks callbacks_{};
    Dwfl *dwfl_ = nullptr;
};

} // namespace

StackTrace StackTrace::fromText(const QString &text)
{
    StackTrace t;
    t.text_ = text;
    return t;
}

[[gnu::noinline]] StackTrace StackTrace::capture(int skip)
{
    void *buffer[64];
    const int n = backtrace(buffer, 64);
    // Start at our caller's frame rather than a fixed index: an intercepted backtrace()
    // (sanitizers do that) adds frames of its own on top.
    int caller = 1;
    for (int i = 0; i < n; ++i) {
        if (buffer[i] == __builtin_return_address(0)) {
            caller = i;
            break;
        }
    }
    StackTrace t;
    for (int i = caller + skip; i < n; ++i)
        t.addresses_.push_back(buffer[i]);
    return t;
}

QString StackTrace::toString() const
{
    if (!text_.isEmpty() || addresses_.empty())
        return text_;
    Resolver resolver;
    QStringList lines;
    // The capture itself and the constructors of our failure types are not where the failure was
    // raised. Counting frames is not enough: the optimiser may inline some of them.
    static const QRegularExpression raising(
        QStringLiteral(R"(^#\d+ tarvo::(StackTrace::capture|(\w+::)*(\w+)::\3\())"));
    bool leading = true;
    for (size_t i = 0; i < addresses_.size(); ++i) {
        const QString frame = resolver.frame(int(lines.size()), addresses_[i]);
        if (leading && raising.match(frame).hasMatch())
            continue;
        leading = false;
        lines << frame;
    }
    text_ = lines.join(QLatin1Char('\n'));
    return text_;
}

} // namespace tarvo
