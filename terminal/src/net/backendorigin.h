#pragma once

#include <QString>

namespace tarvo {

// The backend origin every request and the session socket go to. The application sets it from
// its configuration at start-up; it is read at every request.
QString backendOrigin();
void setBackendOrigin(const QString &origin);

} // namespace tarvo
