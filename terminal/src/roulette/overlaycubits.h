#pragma once

#include "core/cubit.h"
#include "core/games.h"

namespace tarvo {

struct TableOverlay {};
struct WheelOverlay {};

// Whether the table (or the wheel) is shown enlarged. Every emission notifies.
template <class G, class Which>
class OverlayCubit : public Cubit<bool> {
public:
    OverlayCubit() : Cubit<bool>(false) {}
    void showOverlay() { emit(true); }
    void hideOverlay() { emit(false); }
};

// The wheel overlay switch: on at every start, not stored.
template <class G>
class WheelOverlayOptionCubit : public Cubit<bool> {
public:
    WheelOverlayOptionCubit() : Cubit<bool>(true) {}
    void toggleOption() { emit(!state()); }
};

class Preferences;

// The overlay mode switch, stored in the preferences store under the game's key.
template <class G>
class OverlayOptionCubit : public Cubit<bool> {
public:
    explicit OverlayOptionCubit(Preferences &store) : Cubit<bool>(true), store_(store) {}
    // Emits the negation, then stores it; a failure to store keeps the new value for the run.
    void toggleOption();
    // Run once after creation: takes the stored value when there is one.
    void loadState();

private:
    Preferences &store_;
};

using Game3OverlayCubit = OverlayCubit<Game3, TableOverlay>;
using Game3WheelOverlayCubit = OverlayCubit<Game3, WheelOverlay>;
using Game3OverlayOptionCubit = OverlayOptionCubit<Game3>;
using Game3WheelOverlayOptionCubit = WheelOverlayOptionCubit<Game3>;
using game4OverlayCubit = OverlayCubit<Game4, TableOverlay>;
using game4WheelOverlayCubit = OverlayCubit<Game4, WheelOverlay>;
using game4OverlayOptionCubit = OverlayOptionCubit<Game4>;
using Game4WheelOverlayOptionCubit = WheelOverlayOptionCubit<Game4>;

extern template class OverlayOptionCubit<Game3>;
extern template class OverlayOptionCubit<Game4>;

} // namespace tarvo
