/*
 * Runs the round-query cubits' fetches. Each builds a per-game path from G::id and sends a GET. If
 * the cubit was destroyed during the await, the reply is dropped; otherwise it is read with the
 * matching reply reader and a loaded state is emitted. Declines and failures keep the previous
 * state, except that Last10dataCubit emits its error state on an unreadable reply or a non-HTTP
 * exception. Three fetches refresh-and-repeat only on 401, while the last-bet check goes through
 * anyFailureRetryOnce. The instantiations at the end cover four games, and XvalueCountCubit covers
 * only Game1 and Game2.
 */
#include "round/roundqueries.h"

#include "core/errorlog.h"
#include "net/dioclient.h"
#include "net/httpexception.h"
#include "net/httpretry.h"

namespace tarvo {

namespace {

template <class G>
QString gamePath(const char *prefix)
{
    // E.g. the prefix "/api/game/last10Results/" with an id of 3 gives
    // "/api/game/last10Results/3".
    return QLatin1String(prefix) + QString::number(G::id);
}

// One GET under the 401 rule: a first attempt that meets 401 refreshes and repeats once; a
// repeat (`retrying`) is never repeated again.
QCoro::Task<QJsonValue> getWithRefreshOn401(QString path, bool retrying)
{
    // The retry helper's bool argument is ignored, so every attempt sends the same GET.
    RetryableRequest request = [path](bool) { return DioClient::instance().get(path); };
    // A caller that is already repeating sends once, without the refresh wrapper, so a second 401
    // cannot loop.
    if (retrying)
        return request(true);
    return withRefreshOn401(std::move(request));
}

void logUnreadable(const UnreadableReply &unreadable, const QString &where)
{
    logError(QStringLiteral("Unreadable reply: ") + unreadable.reason, where);
}

template <class G>
QString source(const char *container, const char *operation)
{
    // E.g. ("Last10dataCubit", "fetchLast10Results") gives G::name followed by
    // "Last10dataCubit.fetchLast10Results", used as the log source.
    return QStringLiteral("%1%2.%3").arg(G::name, QLatin1String(container), QLatin1String(operation));
}

} // namespace

template <class G>
QCoro::Task<> Last10dataCubit<G>::fetchLast10Results(bool retrying)
{
    const QString where = source<G>("Last10dataCubit", "fetchLast10Results");
    // A weak handle on the cubit: the await can outlive it, so each emit after the await checks it
    // first.
    const auto alive = this->lifetime();
    QJsonValue reply;
    try {
        // Tasks are made in a statement of their own: GCC 12 destroys some temporaries of a
        // co_await expression twice.
        QCoro::Task<QJsonValue> pending = getWithRefreshOn401(gamePath<G>("/api/game/last10Results/"), retrying);
        reply = co_await std::move(pending);
    } catch (const HttpException &) {
        logException(std::current_exception(), where);
        co_return;
    } catch (...) {
        logException(std::current_exception(), where);
        if (!alive.expired())
            this->emit(SkyduelErrorState<G>{});
        co_return;
    }
    if (alive.expired())
        co_return;
    auto read = readLast10Reply<G>(reply);
    // A Declined reply matches neither branch and changes nothing.
    if (auto *results = std::get_if<QList<Last10Result<G>>>(&read)) {
        this->emit(Last10dataStateLoaded<G>{std::move(*results)});
    } else if (const auto *unreadable = std::get_if<UnreadableReply>(&read)) {
        logUnreadable(*unreadable, where);
        this->emit(SkyduelErrorState<G>{});
    }
}

template <class G>
QCoro::Task<> DrawtimeDateCubit<G>::fetchDrawDateAndTime(bool retrying)
{
    const QString where = source<G>("DrawtimeDateCubit", "fetchDrawDateAndTime");
    const auto alive = this->lifetime();
    QJsonValue reply;
    try {
        QCoro::Task<QJsonValue> pending = getWithRefreshOn401(gamePath<G>("/api/game/getGameDrawTimeAndDate/"), retrying);
        reply = co_await std::move(pending);
    } catch (...) {
        logException(std::current_exception(), where);
        co_return;
    }
    if (alive.expired())
        co_return;
    const auto read = readDrawTimeReply(reply);
    if (const auto *loaded = std::get_if<DrawTimeDate>(&read))
        this->emit(DrawtimeDateStateLoaded<G>{loaded->drawTime, loaded->drawDate});
    else if (const auto *unreadable = std::get_if<UnreadableReply>(&read))
        logUnreadable(*unreadable, where);
}

template <WheelGame G>
QCoro::Task<> XvalueCountCubit<G>::getXValueCount(bool retrying)
{
    const QString where = source<G>("XvalueCountCubit", "getXValueCount");
    const auto alive = this->lifetime();
    QJsonValue reply;
    try {
        QCoro::Task<QJsonValue> pending = getWithRefreshOn401(gamePath<G>("/api/game/getXValueCountToday/"), retrying);
        reply = co_await std::move(pending);
    } catch (...) {
        logException(std::current_exception(), where);
        co_return;
    }
    if (alive.expired())
        co_return;
    const auto read = readXValueCountReply(reply);
    if (const auto *counts = std::get_if<XValueCounts>(&read))
        this->emit(XvalueCountStateLoaded<G>{counts->count2X, counts->count3X, counts->count4X});
    else if (const auto *unreadable = std::get_if<UnreadableReply>(&read))
        logUnreadable(*unreadable, where);
}

template <class G>
QCoro::Task<> ChecklastbetCubit<G>::checkLastBetData()
{
    const auto alive = this->lifetime();
    QJsonValue reply;
    try {
        // Any HTTP failure of the first attempt refreshes the token and checks once more.
        const QString path = gamePath<G>("/api/game/checkLastBet/");
        QCoro::Task<QJsonValue> pending = anyFailureRetryOnce([path](bool) { return DioClient::instance().get(path); });
        reply = co_await std::move(pending);
    } catch (...) {
        logException(std::current_exception(), source<G>("ChecklastbetCubit", "checkLastBetData"));
        co_return;
    }
    if (alive.expired())
        co_return;
    // Only an open ticket or an already-claimed one changes the state; LastBetNoChange falls
    // through silently. The emitted Loaded state always has success false here.
    const LastBetRead read = readLastBetReply(reply);
    if (const auto *open = std::get_if<LastBetOpen>(&read))
        this->emit(ChecklastbetStateLoaded<G>{open->winAmount, open->ticketId, false});
    else if (std::holds_alternative<LastBetClaimed>(read))
        this->emit(CheckLastBetLosingSoundState<G>{});
    else if (const auto *unreadable = std::get_if<UnreadableReply>(&read))
        logUnreadable(*unreadable, source<G>("ChecklastbetCubit", "checkLastBetData"));
}

// Instantiated here for each game that has the container; the header declares them extern.
template class Last10dataCubit<Game1>;
template class Last10dataCubit<Game2>;
template class Last10dataCubit<Game3>;
template class Last10dataCubit<Game4>;
template class DrawtimeDateCubit<Game1>;
template class DrawtimeDateCubit<Game2>;
template class DrawtimeDateCubit<Game3>;
template class DrawtimeDateCubit<Game4>;
template class XvalueCountCubit<Game1>;
template class XvalueCountCubit<Game2>;
template class ChecklastbetCubit<Game1>;
template class ChecklastbetCubit<Game2>;
template class ChecklastbetCubit<Game3>;
template class ChecklastbetCubit<Game4>;

} // namespace tarvo
