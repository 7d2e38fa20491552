#pragma once

#include <QString>

namespace tarvo {

// Absolute path of an asset named as "assets/…". The folder is found from the executable,
// never from the working folder: "assets/" beside it (build tree) or, when there is none,
// "../share/tarvo-terminal/assets/" relative to it (installed, wherever the tree was put).
// TARVO_ASSET_DIR overrides the folder (tests, tools).
QString assetPath(const QString &relative);
QString assetRoot();

// The asset folder for an executable in `executableDir`: the first of the two places that exists,
// else the one beside it.
QString assetRootFor(const QString &executableDir);

} // namespace tarvo
