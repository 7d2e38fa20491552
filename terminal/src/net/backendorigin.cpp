/*
 * Keeps the backend origin in a function-local static that can be read and replaced at any time.
 */
#include "net/backendorigin.h"

namespace tarvo {

namespace {
QString &origin()
{
    static QString value = QStringLiteral("https://127.0.0.1:8443");
    return value;
}
} // namespace

QString backendOrigin() { return origin(); }
void setBackendOrigin(const QString &value) { origin() = value; }

} // namespace tarvo
