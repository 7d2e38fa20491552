#pragma once

namespace tarvo::socketio {

struct BackoffSettings {
    int delayMs = 1000;
    int delayMaxMs = 5000;
    double randomizationFactor = 0.5;
};

// Delay before reconnection attempt `attempt` (from 0): delayMs × 2^attempt, moved up or down by
// up to randomizationFactor of itself, capped at delayMaxMs. `random` is uniform in [0, 1).
// Large attempts stay at the cap (the exponent is bounded, never overflowing to a zero delay).
int reconnectDelayMs(int attempt, const BackoffSettings &settings, double random);

// The same with a fresh random number.
int reconnectDelayMs(int attempt, const BackoffSettings &settings);

} // namespace tarvo::socketio
