#pragma once

#include "core/cubit.h"
#include "core/games.h"
#include "roulette/overlaycubits.h"
#include "roulette/roulettebetcubit.h"
#include "roulette/tablelayout.h"
#include "roulette/ui/roulettecustompressdetect.h"
#include "round/prevblinkcubit.h"
#include "round/roundqueries.h"
#include "round/timercubit.h"
#include "widgets/layercache.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace tarvo {

class BetSpotView;

// The containers a table reads and calls. The screen fills them from its engine and what it is shown (the overlay
// container of Game3 is the screen's own); tests give their own.
template <class G>
struct RouletteTableDeps {
    RouletteBetCubit<G> &bets;
    Cubit<TimerState<G>> &timer;
    PrevBlinkCubit<G> &prevBlink;
    OverlayCubit<G, TableOverlay> &overlay;
    // Game3: the last-results strip is shown above the enlarged table only while this is loaded.
    Cubit<Last10dataState<G>> *last10 = nullptr;
    TimerSource *timers = &realTimerSource();
    TableSounds sounds{}; // none by default
};

// The betting table of a roulette game: the printed table picture in its own cached layer and the
// bet spots over it, each turning presses into calls of the bet model.
//
// The widget is the space the screen gives the table (maxW × maxH). From top to bottom it shows:
// the last-results strip (only while enlarged; see setLastResultsStrip), the table box with the
// picture and the spots, a flexible space, and in Game3 the message line (setMessageLine).
template <class G>
class RouletteTable : public QWidget {
public:
    struct Spot {
        tablelayout::SpotPlace place; // rect relative to the table box
        int key = 0;                  // the bet key whose amount the spot shows
        RouletteCustomPressDetect *detector = nullptr;
        BetSpotView *view = nullptr;
    };

    explicit RouletteTable(RouletteTableDeps<G> deps, QWidget *parent = nullptr);
    ~RouletteTable() override;

    // The strip is placed above the enlarged table (Game3: 0.1 × maxH high, its items 0.05 × maxH,
    // 8 above the picture, only while the last results are loaded; Game4: 0.09 × screen height,
    // 5 above the picture, whenever enlarged) and hidden otherwise. The table takes ownership.
    void setLastResultsStrip(QWidget *strip);
    // Game3 only: placed at the bottom, full width, at its size hint's height. Takes ownership.
    void setMessageLine(QWidget *line)
        requires std::same_as<G, Game3>;

    QRect tableBox() const { return box_; }
    // How often the picture has been drawn into its layer (once per box size).
    int pictureRenders() const { return layer_.paints(); }
    const std::vector<Spot> &spots() const { return spots_; }
    // The spot that receives a touch at `pos` (table coordinates), or none.
    const Spot *spotAt(QPoint pos) const;
    // True while betting is closed for the spots' acting callbacks.
    bool bettingClosed() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildSpots();
    void relayout();
    void rebuild(const RouletteBetState<G> &state);
    void overlayGuard();
    bool enlarged() const { return deps_.overlay.state(); }
    bool stripShown() const;
    RouletteCustomPressDetect::Callbacks callbacksFor(const Spot &spot);
    double screenHeight() const;

    RouletteTableDeps<G> deps_;
    PressEnvironment env_;
    std::vector<Spot> spots_;
    QRect box_;
    QImage picture_;
    LayerCache layer_; // the picture stretched to the box, at the device pixel ratio
    QPointer<QWidget> strip_;
    QPointer<QWidget> messageLine_;
    bool guardedOnce_ = false;
};

using Game3RouletteTable = RouletteTable<Game3>;
using Game4RouletteTable = RouletteTable<Game4>;

extern template class RouletteTable<Game3>;
extern template class RouletteTable<Game4>;

} // namespace tarvo
