#include "app/ui/application.h"
#include "app/ui/myapp.h"
#include "app/ui/startup.h"
#include "core/detached.h"

#include <memory>

using namespace tarvo;

int main(int argc, char **argv)
{
    Application app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tarvona"));
    QCoreApplication::setApplicationName(QStringLiteral("tarvo-terminal"));
    if (const int code = prepareStartUp(QCoreApplication::arguments()); code >= 0)
        return code;

    std::unique_ptr<MyApp> root;
    runDetached(startUp(root));
    const int code = app.exec();
    root.reset();
    return code;
}
