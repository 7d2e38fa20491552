/*
 * Prepares the process for GUI tests. TempUserFolders points APPDATA and XDG_CONFIG_HOME into its
 * own temporary folder and sets the asset folder. showApp sets fonts, the backend origin and the
 * CA file before creating, sizing and showing the app window.
 */
#include "net/backendorigin.h"
#include "apphost.h"

#include "app/config.h"
#include "app/ui/myapp.h"
#include "net/httpoverrides.h"
#include "widgets/fonts.h"

#include <QTest>

namespace tarvo::test {

TempUserFolders::TempUserFolders()
{
    qputenv("APPDATA", dir_.filePath(QStringLiteral("appdata")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    qputenv("TARVO_ASSET_DIR", QByteArrayLiteral(TARVO_ASSET_DIR));
}

QString TempUserFolders::configHome() const { return dir_.filePath(QStringLiteral("config")); }

std::unique_ptr<MyApp> showApp(const QString &origin, const QString &caFile, int width, int height)
{
    installFontSubstitutions();
    setBackendOrigin(origin);
    config().caFile = caFile;
    MyHttpOverrides::install(caFile);
    auto app = std::make_unique<MyApp>();
    app->resize(width, height);
    app->show();
    // Returns null when the window is not exposed within QTest's default wait, so callers must
    // check the pointer.
    if (!QTest::qWaitForWindowExposed(app.get()))
        return nullptr;
    return app;
}

} // namespace tarvo::test
