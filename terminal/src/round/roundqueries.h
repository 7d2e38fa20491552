/*
 * Declares the per-game containers for round queries. Each is a Cubit over a std::variant of empty
 * or data-carrying states and starts in its Initial alternative. A fetch method replaces the state
 * with a Loaded one when a reply reads. The parameter G only separates the games' types, and the
 * aliases at the end name each game's instances. XvalueCountCubit and its states accept only
 * WheelGame types, so Game3 and game4 have no aliases for them.
 */
#pragma once

#include "core/cubit.h"
#include "core/games.h"
#include "round/replyreaders.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <variant>

namespace tarvo {

// The four questions a game screen asks the backend about its rounds. Each container sends one
// GET and turns the reply into a state; a failed query keeps the previous state.

template <class G>
struct Last10dataInitial {};
// Holds the records in the order of the reply's "data" array; wheel games' entries also carry the
// x-value.
template <class G>
struct Last10dataStateLoaded {
    QList<Last10Result<G>> data; // newest first
};
// The reply was unreadable. Each game has its own class.
template <class G>
struct SkyduelErrorState {};

// Three alternatives: nothing fetched yet, a list (possibly empty), or an unreadable reply; a
// decline keeps whichever one was there.
template <class G>
using Last10dataState = std::variant<Last10dataInitial<G>, Last10dataStateLoaded<G>, SkyduelErrorState<G>>;

template <class G>
class Last10dataCubit : public Cubit<Last10dataState<G>> {
public:
    // Starts empty until the first fetch reads.
    Last10dataCubit() : Cubit<Last10dataState<G>>(Last10dataInitial<G>{}) {}
    // Passing true means this call is already the repeat after a 401, so no further refresh is
    // tried; callers normally leave it false.
    QCoro::Task<> fetchLast10Results(bool retrying = false);
};

template <class G>
struct DrawtimeDateStateInitial {};
// Both fields are the backend's texts as sent, not parsed dates.
template <class G>
struct DrawtimeDateStateLoaded {
    QString drawTime;
    QString drawDate;
};
// No error alternative: a failed or unreadable query leaves Initial or the last Loaded state.
template <class G>
using DrawtimeDateState = std::variant<DrawtimeDateStateInitial<G>, DrawtimeDateStateLoaded<G>>;

template <class G>
class DrawtimeDateCubit : public Cubit<DrawtimeDateState<G>> {
public:
    DrawtimeDateCubit() : Cubit<DrawtimeDateState<G>>(DrawtimeDateStateInitial<G>{}) {}
    // Same repeat rule as fetchLast10Results.
    QCoro::Task<> fetchDrawDateAndTime(bool retrying = false);
};

// How often each x-value came up today (wheel games).
template <WheelGame G>
struct XvalueCountStateInitial {};
// The counts for x2, x3 and x4, each a JSON integer in the reply.
template <WheelGame G>
struct XvalueCountStateLoaded {
    int count2X = 0;
    int count3X = 0;
    int count4X = 0;
};
template <WheelGame G>
using XvalueCountState = std::variant<XvalueCountStateInitial<G>, XvalueCountStateLoaded<G>>;

// The WheelGame constraint stops other games from instantiating it.
template <WheelGame G>
class XvalueCountCubit : public Cubit<XvalueCountState<G>> {
public:
    XvalueCountCubit() : Cubit<XvalueCountState<G>>(XvalueCountStateInitial<G>{}) {}
    QCoro::Task<> getXValueCount(bool retrying = false);
};

// Whether the last ticket is still open, and what it won.
template <class G>
struct ChecklastbetStateInitial {};
// The win amount stays the backend's text, e.g. "150" or "0"; comparing it is left to the reader
// of the state.
template <class G>
struct ChecklastbetStateLoaded {
    QString winAmount; // 0 or less: a loss
    QString ticketId;
    // The fetch always emits this as false.
    bool success = false;
};
// The last ticket was already claimed.
template <class G>
struct CheckLastBetLosingSoundState {};
// Initial: not checked yet or reset; Loaded: an open ticket; LosingSound: the ticket was already
// claimed.
template <class G>
using ChecklastbetState =
    std::variant<ChecklastbetStateInitial<G>, ChecklastbetStateLoaded<G>, CheckLastBetLosingSoundState<G>>;

template <class G>
class ChecklastbetCubit : public Cubit<ChecklastbetState<G>> {
public:
    ChecklastbetCubit() : Cubit<ChecklastbetState<G>>(ChecklastbetStateInitial<G>{}) {}
    // Takes no repeat flag, because its repeat policy is handled inside the fetch.
    QCoro::Task<> checkLastBetData();
    // Returns to Initial at once, with no request.
    void resetCheckLastBet() { this->emit(ChecklastbetStateInitial<G>{}); }
};

// Stops implicit instantiation in every file that includes this header; the definitions come from
// roundqueries.cpp.
extern template class Last10dataCubit<Game1>;
extern template class Last10dataCubit<Game2>;
extern template class Last10dataCubit<Game3>;
extern template class Last10dataCubit<Game4>;
extern template class DrawtimeDateCubit<Game1>;
extern template class DrawtimeDateCubit<Game2>;
extern template class DrawtimeDateCubit<Game3>;
extern template class DrawtimeDateCubit<Game4>;
extern template class XvalueCountCubit<Game1>;
extern template class XvalueCountCubit<Game2>;
extern template class ChecklastbetCubit<Game1>;
extern template class ChecklastbetCubit<Game2>;
extern template class ChecklastbetCubit<Game3>;
extern template class ChecklastbetCubit<Game4>;

using Game1Last10Result = Last10Result<Game1>;
using Game1Last10dataCubit = Last10dataCubit<Game1>;
using Game1Last10dataInitial = Last10dataInitial<Game1>;
using Game1Last10dataStateLoaded = Last10dataStateLoaded<Game1>;
using Game1DrawtimeDateCubit = DrawtimeDateCubit<Game1>;
using Game1DrawtimeDateStateInitial = DrawtimeDateStateInitial<Game1>;
using Game1DrawtimeDateStateLoaded = DrawtimeDateStateLoaded<Game1>;
using Game1XvalueCountCubit = XvalueCountCubit<Game1>;
using Game1XvalueCountStateInitial = XvalueCountStateInitial<Game1>;
using Game1XvalueCountStateLoaded = XvalueCountStateLoaded<Game1>;
using Game1ChecklastbetCubit = ChecklastbetCubit<Game1>;
using Game1ChecklastbetStateInitial = ChecklastbetStateInitial<Game1>;
using Game1ChecklastbetStateLoaded = ChecklastbetStateLoaded<Game1>;
using Game1CheckLastBetLosingSoundState = CheckLastBetLosingSoundState<Game1>;

using Game2Last10Result = Last10Result<Game2>;
using Game2Last10dataCubit = Last10dataCubit<Game2>;
using Game2Last10dataInitial = Last10dataInitial<Game2>;
using Game2Last10dataStateLoaded = Last10dataStateLoaded<Game2>;
using Game2DrawtimeDateCubit = DrawtimeDateCubit<Game2>;
using Game2DrawtimeDateStateInitial = DrawtimeDateStateInitial<Game2>;
using Game2DrawtimeDateStateLoaded = DrawtimeDateStateLoaded<Game2>;
using Game2XvalueCountCubit = XvalueCountCubit<Game2>;
using Game2XvalueCountStateInitial = XvalueCountStateInitial<Game2>;
using Game2XvalueCountStateLoaded = XvalueCountStateLoaded<Game2>;
using Game2ChecklastbetCubit = ChecklastbetCubit<Game2>;
using Game2ChecklastbetStateInitial = ChecklastbetStateInitial<Game2>;
using Game2ChecklastbetStateLoaded = ChecklastbetStateLoaded<Game2>;
using Game2CheckLastBetLosingSoundState = CheckLastBetLosingSoundState<Game2>;

using Game3Last10Result = Last10Result<Game3>;
using Game3Last10dataCubit = Last10dataCubit<Game3>;
using Game3Last10dataInitial = Last10dataInitial<Game3>;
using Game3Last10dataStateLoaded = Last10dataStateLoaded<Game3>;
using Game3DrawtimeDateCubit = DrawtimeDateCubit<Game3>;
using Game3DrawtimeDateStateInitial = DrawtimeDateStateInitial<Game3>;
using Game3DrawtimeDateStateLoaded = DrawtimeDateStateLoaded<Game3>;
using Game3ChecklastbetCubit = ChecklastbetCubit<Game3>;
using Game3ChecklastbetStateInitial = ChecklastbetStateInitial<Game3>;
using Game3ChecklastbetStateLoaded = ChecklastbetStateLoaded<Game3>;
using Game3CheckLastBetLosingSoundState = CheckLastBetLosingSoundState<Game3>;

using game4Last10Result = Last10Result<Game4>;
using game4Last10dataCubit = Last10dataCubit<Game4>;
using game4Last10dataInitial = Last10dataInitial<Game4>;
using game4Last10dataStateLoaded = Last10dataStateLoaded<Game4>;
using game4DrawtimeDateCubit = DrawtimeDateCubit<Game4>;
using game4DrawtimeDateStateInitial = DrawtimeDateStateInitial<Game4>;
using game4DrawtimeDateStateLoaded = DrawtimeDateStateLoaded<Game4>;
using game4ChecklastbetCubit = ChecklastbetCubit<Game4>;
using game4ChecklastbetStateInitial = ChecklastbetStateInitial<Game4>;
using game4ChecklastbetStateLoaded = ChecklastbetStateLoaded<Game4>;
using game4CheckLastBetLosingSoundState = CheckLastBetLosingSoundState<Game4>;

} // namespace tarvo
