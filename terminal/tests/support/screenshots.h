#pragma once

#include <QSize>
#include <QString>

namespace tarvo::test {

// The data column "size" with the window sizes screenshots are taken at.
void addScreenshotSizes();

// BUILD/screenshots/NAME_WxH.png for a picture of `size`; the folder is made when missing.
QString screenshotPath(const QString &name, QSize size);

} // namespace tarvo::test
