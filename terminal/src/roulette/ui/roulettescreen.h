#pragma once

#include "account/balancecubit.h"
#include "core/session.h"
#include "core/timersource.h"
#include "roulette/rouletteroundengine.h"
#include "roulette/ui/roulettecustompressdetect.h"
#include "roulette/ui/roundviews.h"
#include "roulette/ui/screenparts.h"
#include "roulette/ui/tablestandin.h"
#include "widgets/layercache.h"

#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <initializer_list>
#include <memory>
#include <vector>

class QVariantAnimation;

namespace tarvo {

// What a roulette game's screen and its views show besides the engine: the containers they only
// read, the game's animation player, the signed-in session and the table's sounds. Made by app,
// as the engine is.
template <class G>
struct RouletteScreenContainers {
    BalanceCubit &balance;
    ChecklastbetCubit<G> &check;
    DrawtimeDateCubit<G> &drawTime;
    StoreTicketCubit<G> &store;
    RouletteBetCubit<G> &bets;
    TimerCubit<G> &timer;
    RiveManager<G> &player;
    Last10dataCubit<G> &results;
    const Session &session;
    TableSounds sounds;
};

// What both roulette screens hold: every control and view of the game's round engine, the table
// slot and the two overlays. The screen draws the engine's state and hands it taps; Game3Screen and
// game4Screen place the elements (layout()) and add what only they show.
template <class G>
class RouletteScreen : public QWidget {
public:
    static constexpr int kTableOverlayMs = 500;
    static constexpr int kWheelOverlayMs = 600;
    static constexpr double kDimOpacity = 0.7;
    static constexpr double kBlurRadius = 5.0;
    static constexpr double kBlurDarken = 0.1;

    RouletteScreen(RouletteRoundEngine<G> &engine, RouletteScreenContainers<G> shown, QWidget *parent = nullptr);
    ~RouletteScreen() override;

    RouletteRoundEngine<G> &engine() const { return *engine_; }
    TopContents<G> *topBar() const { return top_; }
    ChipSelector *chipSelector() const { return chips_; }
    TotalBetWidget<G> *totalBet() const { return totalBet_; }
    RouletteTimerWidget<G> *timer() const { return timer_; }
    RouletteWheelWidget<G> *wheel() const { return wheel_; }
    RoulettePictureButton *betOkButton() const { return betOk_; }
    RoulettePictureButton *takeButton() const { return take_; }
    RoulettePictureButton *cancelButton() const { return cancel_; }
    RoulettePictureButton *previousCancelButton() const { return previousCancel_; }
    RoulettePictureButton *previousBetButton() const { return previousBet_; }
    WheelSwitch *wheelSwitch() const { return wheelSwitch_; }
    OverlayModeSwitch *overlaySwitch() const { return overlaySwitch_; }
    RouletteMessageLine<G> *messageLine() const { return message_; }
    QWidget *table() const { return table_; }
    TapArea *tableTapArea() const { return tapArea_; }
    OverlayCloseButton *overlayCloseButton() const { return close_; }
    ScreenVeil *dimLayer() const { return dim_; }
    ScreenVeil *blurLayer() const { return blur_; }
    // Whether each overlay is shown (after its animation has started).
    bool isTableEnlarged() const { return tableEnlarged_; }
    bool isWheelEnlarged() const { return wheelEnlarged_; }
    bool isAnimating() const;

    // Exit: the reset when allowed, then back to the lobby.
    void exit();

protected:
    // Where the elements go on a screen of this size, overlays closed.
    struct Places {
        QRectF table;
        QRectF wheel;
        QRectF tapArea;
    };
    virtual Places layoutElements(QSizeF screen) = 0;
    // Game4 moves its floating controls when an overlay opens or the countdown hides them.
    virtual void overlaysChanged(bool /*animate*/) {}
    QWidget *makeTable();

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    virtual void paintBackground(QPainter &painter, QSizeF screen);

    // Null when the geometry is set at once.
    QPropertyAnimation *animateGeometry(QWidget *widget, const QRectF &to, int ms);
    // The table's move: a stand-in picture moves, the live table waits at `to`.
    QPropertyAnimation *moveTable(const QRectF &to, int ms);
    // The widgets that lie over the table while no overlay is shown, lowest first. An overlay
    // raises the table over them; they come back on top once it has shrunk again.
    void setRestingTop(std::initializer_list<QWidget *> widgets);
    void raiseRestingTop();
    QRectF enlargedTableRect() const;
    void applyOverlays(bool animate);
    // The engine's state on the buttons that show it.
    void showRound();

    RouletteRoundEngine<G> *engine_;
    RouletteScreenContainers<G> shown_;
    RoulettePictureButton *betOk_ = nullptr;
    RoulettePictureButton *take_ = nullptr;
    RoulettePictureButton *previousBet_ = nullptr;
    RoulettePictureButton *cancel_ = nullptr;
    RoulettePictureButton *previousCancel_ = nullptr;
    TopContents<G> *top_ = nullptr;
    ChipSelector *chips_ = nullptr;
    TotalBetWidget<G> *totalBet_ = nullptr;
    RouletteTimerWidget<G> *timer_ = nullptr;
    RouletteWheelWidget<G> *wheel_ = nullptr;
    WheelSwitch *wheelSwitch_ = nullptr;
    OverlayModeSwitch *overlaySwitch_ = nullptr;
    RouletteMessageLine<G> *message_ = nullptr;
    QWidget *table_ = nullptr;
    TableStandIn *tableStandIn_ = nullptr;
    TapArea *tapArea_ = nullptr;
    ScreenVeil *dim_ = nullptr;
    ScreenVeil *blur_ = nullptr;
    OverlayCloseButton *close_ = nullptr;
    PictureTile *logo_ = nullptr;

    Places places_;
    bool tableEnlarged_ = false;
    bool wheelEnlarged_ = false;
    bool firstFrameDone_ = false;
    std::unique_ptr<SourceTimer> firstFrame_;
    std::unique_ptr<SourceTimer> leaving_; // pops the screen once exit() has returned
    std::vector<QWidget *> restingTop_;
    LayerCache background_; // the background picture (Game4: with its header and footer)
    QVariantAnimation *dimFade_ = nullptr;
    QVariantAnimation *blurFade_ = nullptr;
};

extern template class RouletteScreen<Game3>;
extern template class RouletteScreen<Game4>;

} // namespace tarvo
