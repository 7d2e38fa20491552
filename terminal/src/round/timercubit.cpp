/*
 * Connects one game's countdown and error events on the session socket to this cubit's state.
 * subscribe() registers one handler for each event and connects the socket. onCountdown reads each
 * countdown value, fires round transitions at fixed seconds and then emits the value. onError
 * answers an error its reader flags by refreshing the token and subscribing again. The socket is
 * held through a QPointer, so teardown and subscribe skip it once it has been destroyed.
 */
#include "round/timercubit.h"

#include "round/roundstate.h"

#include "core/errorlog.h"
#include "core/detached.h"
#include "core/error.h"
#include "net/dioclient.h"
#include "net/sessionsocket.h"
#include "net/sessiontoken.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tarvo {

namespace {
// An event with no arguments gives an undefined QJsonValue, so the event readers report it as
// unreadable instead of at(0) going out of range.
QJsonValue payloadOf(const QJsonArray &args) { return args.isEmpty() ? QJsonValue() : args.at(0); }
} // namespace

template <class G>
TimerCubit<G>::TimerCubit(socketio::Client &socket)
    requires WheelGame<G>
    : Cubit<TimerState<G>>(TimerStateInitial<G>{}), socket_(&socket)
{
}

template <class G>
TimerCubit<G>::~TimerCubit()
{
    // Containers live for the whole run; this matters where one ends before the socket.
    if (socket_) {
        socket_->off(countdownHandler_);
        socket_->off(errorHandler_);
    }
}

template <class G>
void TimerCubit<G>::subscribe()
{
    if (!socket_)
        return;
    // Old handlers go before new ones, so a second subscribe (re-authentication calls it again)
    // never leaves duplicates that would handle each countdown twice.
    if (countdownHandler_)
        socket_->off(countdownHandler_);
    if (errorHandler_)
        socket_->off(errorHandler_);
    countdownHandler_ = socket_->on(QStringLiteral("countdown"), [this](const QJsonArray &args) { onCountdown(payloadOf(args)); });
    errorHandler_ = socket_->on(QStringLiteral("error"), [this](const QJsonArray &args) { onError(payloadOf(args)); });
    socket_->connect();
}

template <class G>
void TimerCubit<G>::onCountdown(const QJsonValue &payload)
{
    const EventRead<int> read = readCountdownEvent(payload);
    if (const auto *unreadable = std::get_if<UnreadableReply>(&read)) {
        logError(unreadable->reason, QStringLiteral("%1TimerCubit").arg(G::name));
        return;
    }
    const int n = std::get<int>(read);
    // Both transitions run before the emit, so anything reacting to the emitted state already sees
    // the round flags moved and the blinking stopped.
    if (n == kTicketResetAt)
        roundState<G>().ticketRoundEnded();
    // stopAllBlink_ is empty for games built with the wheel constructor; the check keeps them from
    // calling an empty std::function, which would throw.
    if (n == kStopBlinkAt && stopAllBlink_)
        stopAllBlink_();
    this->emit(TimerStateLoaded<G>{n});
}

template <class G>
void TimerCubit<G>::onError(const QJsonValue &payload)
{
    const EventRead<bool> read = readSocketErrorEvent(payload);
    if (const auto *unreadable = std::get_if<UnreadableReply>(&read)) {
        logError(unreadable->reason, QStringLiteral("%1TimerCubit").arg(G::name));
        return;
    }
    // Only an error the reader marks true starts re-authentication; any other error event is
    // ignored.
    if (!std::get<bool>(read))
        return;
    // A fresh token from the refresh, a reconnect with it, and this container's handlers
    // subscribed anew before the token is stored.
    runDetached(refreshAndReauthenticateSessionSocket(
        token_, [this] { subscribe(); }, [this] { return refreshAuthToken(); }));
}

template <class G>
QCoro::Task<> TimerCubit<G>::refreshAuthToken()
{
    return RefreshToken::refreshAuthToken();
}

template <class G>
void TimerCubit<G>::updateToken(const QString &token)
{
    tarvo::updateToken(token_, token);
}

template class TimerCubit<Game1>;
template class TimerCubit<Game2>;
template class TimerCubit<Game3>;
template class TimerCubit<Game4>;

} // namespace tarvo
