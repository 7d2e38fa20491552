#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tarvo {
class MyApp;
class Navigator;
} // namespace tarvo

namespace tarvo::test {

// Points APPDATA and XDG_CONFIG_HOME at a temporary folder for the whole test process, so that
// the error log and the preferences store stay out of the user's folders.
class TempUserFolders {
public:
    TempUserFolders();
    QString configHome() const;

private:
    QTemporaryDir dir_;
};

// The real app root, shown off-screen at `width` × `height`, talking to `origin` with `caFile`.
std::unique_ptr<MyApp> showApp(const QString &origin, const QString &caFile, int width = 1366, int height = 768);

} // namespace tarvo::test
