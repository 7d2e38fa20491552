#include "core/errorlog.h"
#include "net/preferences.h"
#include "roulette/overlaycubits.h"
#include "roulette/roulettetraits.h"

namespace tarvo {

template <class G>
void OverlayOptionCubit<G>::toggleOption()
{
    emit(!state());
    try {
        store_.setBool(QString(RouletteTraits<G>::overlayOptionKey), state());
    } catch (...) {
        // The switch keeps its new value for this run; only the log hears of it.
        logException(std::current_exception(), QStringLiteral("OverlayOptionCubit.toggleOption"));
    }
}

template <class G>
void OverlayOptionCubit<G>::loadState()
{
    try {
        if (const auto stored = store_.getBool(QString(RouletteTraits<G>::overlayOptionKey)))
            emit(*stored);
    } catch (...) {
        logException(std::current_exception(), QStringLiteral("OverlayOptionCubit.loadState"));
    }
}

template class OverlayOptionCubit<Game3>;
template class OverlayOptionCubit<Game4>;

} // namespace tarvo
