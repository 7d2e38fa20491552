#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>

namespace tarvo {

class MyApp;

// The program's start-up, shared by main() and the screen benchmark (which runs the real
// start-up in its child processes).

// Reads the command line into config() and prepares the process before any request: the TLS
// settings (an extra CA and the system's roots are read on a worker; requests wait for them),
// the error hooks and the font substitutions. Returns the exit code when the program must end
// now (usage, a refused option), else -1.
int prepareStartUp(const QStringList &arguments);

// Initialises the sound engine and loads the four animation files side by side on workers,
// building the root meanwhile; then shows the root (full screen unless windowed) and calls
// `rootShown` once its first frame is painted. A failure to load the animation files is not
// caught: it reaches the zone guard and the root is never shown; nor is it with a CA file that
// holds no certificate (the process ends with status 2).
QCoro::Task<> startUp(std::unique_ptr<MyApp> &root, std::function<void()> rootShown = {});

} // namespace tarvo
