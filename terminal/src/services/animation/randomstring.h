#pragma once

#include <QStringList>

namespace tarvo {

// An element of `items` at a uniformly random index (an empty text for an empty list).
QString getRandomString(const QStringList &items);

} // namespace tarvo
