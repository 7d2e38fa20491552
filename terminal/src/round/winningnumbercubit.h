#pragma once

#include "core/cubit.h"
#include "core/games.h"
#include "net/sessionsocket.h"
#include "round/roundtraits.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QPointer>

#include <variant>

namespace tarvo {

template <class G>
struct WinningNumberInitial {};

// The result of a round. The roulette games say whether it came with the draw (`fromServer`)
// or is the held number of a win not yet taken.
template <class G>
struct WinningNumberStateLoaded {
    typename RoundTraits<G>::WinningNumber winningNumber{};
    bool fromServer = true;
    // Which draw event this is (1 for the first): the store's read may let counts overtake it.
    quint64 draw = 0;
};
template <WheelGame G>
struct WinningNumberStateLoaded<G> {
    int winningNumber = 0;
    int xValue = 1; // 1 for none, 2, 3 or 4
};

// The wheel screens end the blinking of the last winning number.
template <WheelGame G>
struct WinningNumberBlinkStopped {};

template <class G>
struct WinningNumberStates {
    using type = std::variant<WinningNumberInitial<G>, WinningNumberStateLoaded<G>>;
};
template <WheelGame G>
struct WinningNumberStates<G> {
    using type = std::variant<WinningNumberInitial<G>, WinningNumberStateLoaded<G>, WinningNumberBlinkStopped<G>>;
};
template <class G>
using WinningNumberState = typename WinningNumberStates<G>::type;

// Follows the game's winning-number event of the session socket.
template <class G>
class WinningNumberCubit : public Cubit<WinningNumberState<G>> {
public:
    WinningNumberCubit() : Cubit<WinningNumberState<G>>(WinningNumberInitial<G>{}) {}
    ~WinningNumberCubit() override;

    // Subscribes once; later calls (a later lobby page) do nothing.
    void initializeWinnerSocket(socketio::Client &socket = sessionSocket());
    bool isSubscribed() const { return handler_ != 0; }

    void stopBlinking()
        requires WheelGame<G>
    {
        this->emit(WinningNumberBlinkStopped<G>{});
    }

    // One winning-number event (its payload object).
    QCoro::Task<> onWinningNumber(QJsonValue payload);

    // Draw events seen so far; drawArrived() counts one as it comes, before it is handed on.
    quint64 drawsArrived() const { return drawsArrived_; }
    quint64 drawArrived() { return ++drawsArrived_; }

private:
    QPointer<socketio::Client> socket_;
    socketio::HandlerId handler_ = 0;
    quint64 drawsArrived_ = 0;
};

extern template class WinningNumberCubit<Game1>;
extern template class WinningNumberCubit<Game2>;
extern template class WinningNumberCubit<Game3>;
extern template class WinningNumberCubit<Game4>;

using Game1WinningNumberCubit = WinningNumberCubit<Game1>;
using Game1WinningNumberInitial = WinningNumberInitial<Game1>;
using Game1WinningNumberStateLoaded = WinningNumberStateLoaded<Game1>;
using Game1WinningNumberBlinkStopped = WinningNumberBlinkStopped<Game1>;
using Game2WinningNumberCubit = WinningNumberCubit<Game2>;
using Game2WinningNumberInitial = WinningNumberInitial<Game2>;
using Game2WinningNumberStateLoaded = WinningNumberStateLoaded<Game2>;
using Game2WinningNumberBlinkStopped = WinningNumberBlinkStopped<Game2>;
using Game3WinningNumberCubit = WinningNumberCubit<Game3>;
using Game3WinningNumberInitial = WinningNumberInitial<Game3>;
using Game3WinningNumberStateLoaded = WinningNumberStateLoaded<Game3>;
using game4WinningNumberCubit = WinningNumberCubit<Game4>;
using game4WinningNumberInitial = WinningNumberInitial<Game4>;
using game4WinningNumberStateLoaded = WinningNumberStateLoaded<Game4>;

} // namespace tarvo
