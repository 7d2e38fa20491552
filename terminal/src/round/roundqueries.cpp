#include "round/roundqueries.h"

#include "core/errorlog.h"
#include "core/error.h"
#include "net/dioclient.h"
#include "net/httpexception.h"
#include "net/httpretry.h"
#include "round/jsontext.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tarvo {

namespace {

template <class G>
QString gamePath(const char *prefix)
{
    return QLatin1String(prefix) + QString::number(G::id);
}

// One GET under the 401 rule: a first attempt that meets 401 refreshes and repeats once; a
// repeat (`retrying`) is never repeated again.
QCoro::Task<QJsonValue> getWithRefreshOn401(QString path, bool retrying)
{
    RetryableRequest request = [path](bool) { return DioClient::instance().get(path); };
    if (retrying)
        return request(true);
    return withRefreshOn401(std::move(request));
}

bool isSuccess(const QJsonValue &reply)
{
    return reply.toObject().value(QLatin1String("success")) == QJsonValue(true);
}

QString requireText(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw Error(QStringLiteral("\"%1\" is not a text").arg(key));
    return value.toString();
}

int requireInteger(const QJsonValue &value, QLatin1String key)
{
    const auto n = strictInteger(value);
    if (!n)
        throw Error(QStringLiteral("\"%1\" is not an integer").arg(key));
    return *n;
}

template <class G>
QString source(const char *container, const char *operation)
{
    return QStringLiteral("%1%2.%3").arg(G::name, QLatin1String(container), QLatin1String(operation));
}

} // namespace

template <class G>
Last10Result<G> readLast10Result(const QJsonValue &element)
{
    if (!element.isObject())
        throw Error(QStringLiteral("A result record is not an object"));
    const QJsonObject record = element.toObject();
    requireText(record, QLatin1String("drawTime"));
    const int xValue = requireInteger(record.value(QLatin1String("xValue")), QLatin1String("xValue"));
    const QString winner = requireText(record, QLatin1String("winner"));
    if constexpr (WheelGame<G>)
        return {xValue, winner};
    else
        return {winner};
}

template <class G>
QCoro::Task<> Last10dataCubit<G>::fetchLast10Results(bool retrying)
{
    const QString path = gamePath<G>("/api/game/last10Results/");
    try {
        // Tasks are made in a statement of their own: GCC 12 destroys some temporaries of a
        // co_await expression twice.
        QCoro::Task<QJsonValue> pending = getWithRefreshOn401(path, retrying);
        const QJsonValue reply = co_await std::move(pending);
        if (!isSuccess(reply))
            co_return;
        const QJsonValue data = reply.toObject().value(QLatin1String("data"));
        if (!data.isArray())
            throw Error(QStringLiteral("\"data\" is not a list"));
        QList<Last10Result<G>> results;
        for (const QJsonValue &element : data.toArray())
            results.append(readLast10Result<G>(element));
        this->emit(Last10dataStateLoaded<G>{std::move(results)});
    } catch (const HttpException &) {
        logException(std::current_exception(), source<G>("Last10dataCubit", "fetchLast10Results"));
    } catch (...) {
        logException(std::current_exception(), source<G>("Last10dataCubit", "fetchLast10Results"));
        this->emit(SkyduelErrorState<G>{});
    }
}

template <class G>
QCoro::Task<> DrawtimeDateCubit<G>::fetchDrawDateAndTime(bool retrying)
{
    try {
        QCoro::Task<QJsonValue> pending = getWithRefreshOn401(gamePath<G>("/api/game/getGameDrawTimeAndDate/"), retrying);
        const QJsonValue reply = co_await std::move(pending);
        if (!isSuccess(reply))
            co_return;
        const QJsonObject data = reply.toObject().value(QLatin1String("data")).toObject();
        QString drawDate = requireText(data, QLatin1String("drawDate"));
        QString drawTime = requireText(data, QLatin1String("drawTime"));
        this->emit(DrawtimeDateStateLoaded<G>{std::move(drawTime), std::move(drawDate)});
    } catch (...) {
        logException(std::current_exception(), source<G>("DrawtimeDateCubit", "fetchDrawDateAndTime"));
    }
}

template <WheelGame G>
QCoro::Task<> XvalueCountCubit<G>::getXValueCount(bool retrying)
{
    try {
        QCoro::Task<QJsonValue> pending = getWithRefreshOn401(gamePath<G>("/api/game/getXValueCountToday/"), retrying);
        const QJsonValue reply = co_await std::move(pending);
        if (!isSuccess(reply))
            co_return;
        const QJsonObject data = reply.toObject().value(QLatin1String("data")).toObject();
        auto count = [&](const char *group, const char *key) {
            return requireInteger(data.value(QLatin1String(group)).toObject().value(QLatin1String(key)),
                                  QLatin1String(key));
        };
        XvalueCountStateLoaded<G> loaded;
        loaded.count2X = count("x2ValueCountToday", "2Xcount");
        loaded.count3X = count("x3ValueCountToday", "3Xcount");
        loaded.count4X = count("x4ValueCountToday", "4Xcount");
        this->emit(loaded);
    } catch (...) {
        logException(std::current_exception(), source<G>("XvalueCountCubit", "getXValueCount"));
    }
}

template <class G>
QCoro::Task<> ChecklastbetCubit<G>::checkLastBetData()
{
    QJsonObject reply;
    try {
        // Any HTTP failure of the first attempt refreshes the token and checks once more.
        const QString path = gamePath<G>("/api/game/checkLastBet/");
        QCoro::Task<QJsonValue> pending = anyFailureRetryOnce([path](bool) { return DioClient::instance().get(path); });
        const QJsonValue value = co_await std::move(pending);
        reply = value.toObject();
    } catch (...) {
        logException(std::current_exception(), source<G>("ChecklastbetCubit", "checkLastBetData"));
        co_return;
    }
    const QJsonValue success = reply.value(QLatin1String("success"));
    const QJsonValue message = reply.value(QLatin1String("message"));
    if (!success.isBool() || !message.isString())
        co_return;
    if (!success.toBool()) {
        const QJsonValue data = reply.value(QLatin1String("data"));
        if (!data.isObject())
            co_return;
        const auto winAmount = jsonText(data.toObject().value(QLatin1String("winAmount")));
        const QJsonValue ticketId = data.toObject().value(QLatin1String("ticketId"));
        if (!winAmount || !ticketId.isString())
            co_return;
        this->emit(ChecklastbetStateLoaded<G>{*winAmount, ticketId.toString(), false});
    } else if (message.toString() == QLatin1String("Last bet is claimed")) {
        this->emit(CheckLastBetLosingSoundState<G>{});
    }
}

template Last10Result<Game1> readLast10Result<Game1>(const QJsonValue &);
template Last10Result<Game2> readLast10Result<Game2>(const QJsonValue &);
template Last10Result<Game3> readLast10Result<Game3>(const QJsonValue &);
template Last10Result<Game4> readLast10Result<Game4>(const QJsonValue &);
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
