#pragma once

#include "core/cubit.h"
#include "core/games.h"
#include "net/socketio/client.h"
#include "round/eventreaders.h"
#include "round/roundtraits.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QPointer>
#include <QString>

#include <concepts>
#include <functional>
#include <variant>

namespace tarvo {

template <class G>
struct TimerStateInitial {};
template <class G>
struct TimerStateLoaded {
    int countdown = 0; // seconds left in the round, as the server sent it
};
template <class G>
using TimerState = std::variant<TimerStateInitial<G>, TimerStateLoaded<G>>;

// Follows the server's countdown for one game, and re-authenticates the session socket when
// the server reports status 401 on it.
template <class G>
class TimerCubit : public Cubit<TimerState<G>> {
public:
    static constexpr int kTicketResetAt = 3;
    static constexpr int kStopBlinkAt = 10;

    explicit TimerCubit(socketio::Client &socket)
        requires WheelGame<G>;
    ~TimerCubit() override;
    // The roulette games stop the table's blinking numbers at countdown 10; the bet model lives
    // above this layer, so it comes in as a callback.
    TimerCubit(std::function<void()> stopAllBlink, socketio::Client &socket)
        requires RouletteGame<G>
        : Cubit<TimerState<G>>(TimerStateInitial<G>{}), socket_(&socket), stopAllBlink_(std::move(stopAllBlink))
    {
    }

    // Starts following the countdown; the per-game names below are the same step.
    void initializeTimerSocket() { subscribe(); }
    void initializeGame1TimerSocket()
        requires std::same_as<G, Game1>
    {
        subscribe();
    }
    void initializeGame2TimerSocket()
        requires std::same_as<G, Game2>
    {
        subscribe();
    }
    void initializeGame3TimerSocket()
        requires std::same_as<G, Game3>
    {
        subscribe();
    }
    void initializegame4TimerSocket()
        requires std::same_as<G, Game4>
    {
        subscribe();
    }

    QCoro::Task<> refreshAuthToken();
    void updateToken(const QString &token);

    socketio::Client &socket() const { return *socket_; }
    const QString &token() const { return token_; }

    // One event of each kind (its payload).
    void onCountdown(const QJsonValue &payload);
    void onError(const QJsonValue &payload);

private:
    // Replaces this container's handlers, so it has exactly one of each.
    void subscribe();

    QPointer<socketio::Client> socket_;
    std::function<void()> stopAllBlink_;
    QString token_;
    socketio::HandlerId countdownHandler_ = 0;
    socketio::HandlerId errorHandler_ = 0;
};

extern template class TimerCubit<Game1>;
extern template class TimerCubit<Game2>;
extern template class TimerCubit<Game3>;
extern template class TimerCubit<Game4>;

using Game1TimerCubit = TimerCubit<Game1>;
using Game1TimerStateInitial = TimerStateInitial<Game1>;
using Game1TimerStateLoaded = TimerStateLoaded<Game1>;
using Game2TimerCubit = TimerCubit<Game2>;
using Game2TimerStateInitial = TimerStateInitial<Game2>;
using Game2TimerStateLoaded = TimerStateLoaded<Game2>;
using Game3TimerCubit = TimerCubit<Game3>;
using Game3TimerStateInitial = TimerStateInitial<Game3>;
using Game3TimerStateLoaded = TimerStateLoaded<Game3>;
using game4TimerCubit = TimerCubit<Game4>;
using game4TimerStateInitial = TimerStateInitial<Game4>;
using game4TimerStateLoaded = TimerStateLoaded<Game4>;

} // namespace tarvo
