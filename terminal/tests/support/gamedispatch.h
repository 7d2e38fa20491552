#pragma once

#include "core/games.h"

#include <QtGlobal>

namespace tarvo::test {

// Runs `f.operator()<G>()` for the game with index 1..4, so that one data table can drive the
// class templates of all four games.
template <class F>
void withGame(int game, F &&f)
{
    switch (game) {
    case 1: f.template operator()<Game1>(); break;
    case 2: f.template operator()<Game2>(); break;
    case 3: f.template operator()<Game3>(); break;
    case 4: f.template operator()<Game4>(); break;
    default: qFatal("no game %d", game);
    }
}

} // namespace tarvo::test
