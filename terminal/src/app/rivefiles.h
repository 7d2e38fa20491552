#pragma once

#include <QCoro/QCoroTask>

namespace tarvo {

// Each loads one game's animation file into its player.
QCoro::Task<> initGame3Single0();
QCoro::Task<> initGame4Single0();
QCoro::Task<> initGame2Rive();
QCoro::Task<> initGame1Rive();

// Starts the four loads side by side and completes when all have completed; the first
// failure (in start order) is raised once all have finished.
QCoro::Task<> loadAndInitializeAllRiveFiles();

} // namespace tarvo
