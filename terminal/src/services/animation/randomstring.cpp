/*
 * Picks one list element at a uniformly random index.
 */
#include "services/animation/randomstring.h"

#include <random>

namespace tarvo {

QString getRandomString(const QStringList &items)
{
    if (items.isEmpty())
        return {};
    // Seeded once per process and shared by every call.
    static std::mt19937 generator{std::random_device{}()};
    // Both bounds are inclusive: three items give indices 0 to 2.
    std::uniform_int_distribution<qsizetype> pick(0, items.size() - 1);
    return items[pick(generator)];
}

} // namespace tarvo
