/*
 * Turns the game's winning-number socket events into states. initializeWinnerSocket registers one
 * handler, kept until destruction, and each event runs onWinningNumber detached. Wheel games emit
 * the draw's number and multiplier straight from the payload. The other games first count the
 * draw, read the held number from the game block store, then emit the result with whether a held
 * number existed and the draw count.
 */
#include "round/winningnumbercubit.h"

#include "core/errorlog.h"
#include "core/detached.h"
#include "core/error.h"
#include "round/eventreaders.h"
#include "services/gameblockdbhelper.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tarvo {

template <class G>
WinningNumberCubit<G>::~WinningNumberCubit()
{
    if (socket_)
        socket_->off(handler_);
}

template <class G>
void WinningNumberCubit<G>::initializeWinnerSocket(socketio::Client &socket)
{
    // A nonzero handler means the cubit is already subscribed; returning keeps one handler per
    // cubit, so no event is handled twice.
    if (handler_)
        return;
    socket_ = &socket;
    handler_ = socket.on(QString(G::winningNumberEvent),
              [this](const QJsonArray &args) { runDetached(onWinningNumber(args.isEmpty() ? QJsonValue() : args.at(0))); });
}

template <class G>
QCoro::Task<> WinningNumberCubit<G>::onWinningNumber(QJsonValue payload)
{
    const QString source = QStringLiteral("%1WinningNumberCubit.%2").arg(G::name, G::winningNumberEvent);
    if constexpr (WheelGame<G>) {
        const EventRead<WheelDraw> read = readWheelDrawEvent(payload);
        if (const auto *unreadable = std::get_if<UnreadableReply>(&read)) {
            logError(unreadable->reason, source);
            co_return;
        }
        const WheelDraw &draw = std::get<WheelDraw>(read);
        this->emit(WinningNumberStateLoaded<G>{draw.winningNumber, draw.xValue});
    } else {
        // A win waiting for Take holds its number in the game block store; it stays on show.
        const quint64 draw = drawArrived();
        // Captured before the await; the check after it keeps a result from being emitted on a
        // cubit that is gone.
        const auto alive = this->lifetime();
        std::optional<QString> held;
        try {
            QCoro::Task<std::optional<QString>> pending = GameBlockDBHelper::getGameValue(QString(G::blockKey));
            held = co_await std::move(pending);
        } catch (...) {
            logException(std::current_exception(), source);
            co_return;
        }
        if (alive.expired())
            co_return; // the registry went while the store answered
        const auto read = readRouletteDrawEvent<G>(payload, held);
        if (const auto *unreadable = std::get_if<UnreadableReply>(&read)) {
            logError(unreadable->reason, source);
            co_return;
        }
        // fromServer is true only when the store held nothing, so the number is the payload's own.
        this->emit(WinningNumberStateLoaded<G>{std::get<0>(read), !held, draw});
    }
}

template class WinningNumberCubit<Game1>;
template class WinningNumberCubit<Game2>;
template class WinningNumberCubit<Game3>;
template class WinningNumberCubit<Game4>;

} // namespace tarvo
