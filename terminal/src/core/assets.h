#pragma once

#include <QString>

namespace tarvo {

// Absolute path of an asset named as "assets/…", found beside the executable
// (never relative to the working folder). TARVO_ASSET_DIR overrides the folder (tests, tools).
QString assetPath(const QString &relative);
QString assetRoot();

} // namespace tarvo
