#include "net/socketio/backoff.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace tarvo::socketio {

int reconnectDelayMs(int attempt, const BackoffSettings &settings, double random)
{
    // 2^62 ms already exceeds any cap; bounding the exponent keeps the arithmetic finite.
    constexpr int kMaxExponent = 62;
    const double minDelay = std::max(0, settings.delayMs);
    const double maxDelay = std::max(0, settings.delayMaxMs);
    const double factor = std::clamp(std::isfinite(settings.randomizationFactor) ? settings.randomizationFactor : 0.0,
                                     0.0, 1.0);
    const double r = std::clamp(std::isfinite(random) ? random : 0.0, 0.0, 1.0);

    double ms = std::ldexp(minDelay, std::clamp(attempt, 0, kMaxExponent));
    if (factor > 0) {
        const double deviation = std::floor(r * factor * ms);
        // The same coin as the official client: the tenths digit of the random number.
        ms = (int(std::floor(r * 10)) & 1) == 0 ? ms - deviation : ms + deviation;
    }
    return int(std::clamp(ms, 0.0, maxDelay));
}

int reconnectDelayMs(int attempt, const BackoffSettings &settings)
{
    return reconnectDelayMs(attempt, settings, QRandomGenerator::global()->generateDouble());
}

} // namespace tarvo::socketio
