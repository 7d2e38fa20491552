#include "round/winningnumbercubit.h"

#include "core/errorlog.h"
#include "core/detached.h"
#include "core/error.h"
#include "round/jsontext.h"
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
    const QJsonObject event = payload.toObject();
    const QJsonValue number = event.value(QLatin1String("winningNumber"));
    const auto xValue = integerFromText(event.value(QLatin1String("xValue")));

    if constexpr (WheelGame<G>) {
        const auto winningNumber = integerFromText(number);
        if (!winningNumber || !xValue) {
            logError(QStringLiteral("Unreadable winning number"), source);
            co_return;
        }
        this->emit(WinningNumberStateLoaded<G>{*winningNumber, *xValue});
    } else {
        // A win waiting for Take holds its number in the game block store; it stays on show.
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
        const std::optional<QString> text = held ? held : jsonText(number);
        if (!text || !xValue) {
            logError(QStringLiteral("Unreadable winning number"), source);
            co_return;
        }
        if constexpr (std::is_same_v<typename RoundTraits<G>::WinningNumber, int>) {
            const auto winningNumber = parseInteger(*text);
            if (!winningNumber) {
                logError(QStringLiteral("Unreadable winning number"), source);
                co_return;
            }
            this->emit(WinningNumberStateLoaded<G>{*winningNumber, !held});
        } else {
            this->emit(WinningNumberStateLoaded<G>{*text, !held});
        }
    }
}

template class WinningNumberCubit<Game1>;
template class WinningNumberCubit<Game2>;
template class WinningNumberCubit<Game3>;
template class WinningNumberCubit<Game4>;

} // namespace tarvo
