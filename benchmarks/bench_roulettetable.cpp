// What one chip costs on the roulette table at 1920 × 1080: the model's placement with the rebuild of
// every spot, and the repaint of the changed spot against a repaint of the whole table.
#include "account/balancecubit.h"
#include "core/session.h"
#include "net/livebetsocketservice.h"
#include "roulette/ui/roulettetable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace tarvo;

namespace {

template <class G>
void measure(const char *name, QRect place)
{
    VirtualTimerSource timers;
    BalanceCubit balance;
    balance.updateBalance(1e9);
    RouletteBetCubit<G> bets(balance, timers);
    Cubit<TimerState<G>> timer{TimerStateInitial<G>{}};
    PrevBlinkCubit<G> prevBlink;
    OverlayCubit<G, TableOverlay> overlay;
    QWidget window;
    window.resize(1920, 1080);
    auto *table = new RouletteTable<G>({bets, timer, prevBlink, overlay, nullptr, &timers, {}}, &window);
    table->setGeometry(place);
    window.show();
    QApplication::processEvents();

    const int chips = 2000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < chips; ++i)
        bets.placeBet(1 + i % 36, 10);
    const double placeUs = double(clock.nsecsElapsed()) / 1000.0 / chips;

    // The spot of 17 as the table repaints it after a chip: the picture blitted under it, then the spot.
    const auto *spot = table->spotAt(table->tableBox().topLeft() + QPoint(table->tableBox().width() / 2, table->tableBox().height() / 3));
    QImage target(table->size(), QImage::Format_ARGB32_Premultiplied);
    const int frames = 300;
    clock.restart();
    for (int i = 0; i < frames; ++i)
        table->render(&target, spot->detector->pos(), QRegion(spot->detector->geometry()));
    const double spotUs = double(clock.nsecsElapsed()) / 1000.0 / frames;
    clock.restart();
    for (int i = 0; i < frames / 10; ++i)
        table->render(&target);
    const double wholeUs = double(clock.nsecsElapsed()) / 1000.0 / (frames / 10);

    std::printf("%s: chip placed and %zu spots rebuilt: %.1f us; repaint of one spot: %.0f us; whole table: %.0f us\n",
                name, table->spots().size(), placeUs, spotUs, wholeUs);
    delete table;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    session().userid = 1;
    session().screenHeight = 1080;
    LiveBetSocketService::setSender([](const QString &, const QJsonObject &) {});
    measure<Game3>("Game3", QRect(0, 626, 1920, 454));
    measure<Game4>("Game4", QRect(422, 151, 1440, 648));
    return 0;
}
