/*
 * Declares the wheel game screen template, the bundle of containers it reads, and one Q_OBJECT
 * subclass per game. The template is instantiated in its source for Game1 and Game2 and declared
 * extern here, so includers do not instantiate it again. The screen holds its views as raw child
 * pointers, filled in by its build steps, and exposes them and the blink state through accessors.
 */
#pragma once

#include "wheel/ui/wheelcontrols.h"
#include "wheel/ui/wheellook.h"
#include "wheel/ui/wheelpanels.h"
#include "wheel/ui/wheelwidget.h"
#include "wheel/spinwheelcubit.h"
#include "wheel/wheelroundengine.h"
#include "widgets/blinkingimage.h"
#include "core/session.h"
#include "core/timersource.h"
#include "round/timercubit.h"
#include "services/animation/rivemanagers.h"

#include <QPixmap>
#include <QWidget>

#include <memory>
#include <optional>

namespace tarvo {

// What a wheel game's screen shows besides its engine: containers it only reads (the spin driver
// it ticks), the game's animation player and the signed-in session. Made by app, as the engine is.
template <WheelGame G>
struct WheelScreenContainers {
    // Every member is a reference: copying the bundle copies references only, and each container
    // must outlive the screen.
    SpinWheelCubit<G> &spin;
    BalanceCubit &balance;
    StoreTicketCubit<G> &store;
    DrawtimeDateCubit<G> &drawTime;
    XvalueCountCubit<G> &xValueCounts;
    Last10dataCubit<G> &results;
    TimerCubit<G> &timer;
    // Initialized by the screen's initializePlayer; its artboard goes to the wheel view.
    RiveManager<G> &player;
    // Read for the signed-in username shown in the top panel.
    const Session &session;
};

// The game screen of a wheel game, written once for Game1 and Game2: a view of the game's round
// engine, which draws its round and hands it the taps. Its views are stacked in the order of the
// game's look.
template <WheelGame G>
class WheelScreen : public QWidget {
public:
    // Keeps a reference to the engine, attaches to it and builds every view before returning.
    WheelScreen(WheelRoundEngine<G> &engine, WheelScreenContainers<G> shown, QWidget *parent = nullptr);
    ~WheelScreen() override;

    // The view pointers below are Qt children owned by the screen and deleted in its destructor;
    // tarvoWidget() stays null when the look has no such widget.
    WheelRoundEngine<G> &engine() const { return engine_; }
    const WheelLook &look() const { return look_; }

    WheelWidget *wheelWidget() const { return wheel_; }
    TopPanel *topPanel() const { return topPanel_; }
    Last3Jokers *jokers() const { return jokers_; }
    Last10Data *lastResults() const { return last10_; }
    Messagebox *messagebox() const { return message_; }
    TimerWidget *timerWidget() const { return timer_; }
    SelectCurrentChip *chips() const { return chips_; }
    TakeAndBettotalWidget *takeAndTotal() const { return take_; }
    RightsideButtons *rightsideButtons() const { return buttons_; }
    BettingScreen *bettingScreen() const { return pad_; }
    TarvoWidget *tarvoWidget() const { return tarvo_; }

    // These read the handles that showRound starts and stops from the round's flags.
    bool isBetOkBlinking() const { return betOkBlink_.isBlinking(); }
    bool isPrevBetBlinking() const { return prevBetBlink_.isBlinking(); }
    bool isTakeBlinking() const { return takeBlink_.isBlinking(); }
    // Goes through the engine, not the handles.
    void stopAllBlinking() { engine_.stopPadBlinking(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildWheel();
    void buildTopPanel();
    void buildJokers();
    void buildLastResults();
    void buildMessagebox();
    void buildTimer();
    void buildChips();
    void buildTake();
    void buildButtons();
    void buildTarvo();
    void buildPad();
    void relayout();
    void showMessage();
    void showRound();
    void leave();
    QCoro::Task<> initializePlayer();

    // Declared before background_, so it is initialized before the constructor's background load
    // reads it.
    WheelLook look_;
    WheelRoundEngine<G> &engine_;
    WheelScreenContainers<G> shown_;
    // Shared with the Take view and the right-side buttons when they are built.
    BlinkHandle betOkBlink_;
    BlinkHandle prevBetBlink_;
    BlinkHandle takeBlink_;

    // Null until built; pad_ being null tells showRound that building is not finished.
    WheelWidget *wheel_ = nullptr;
    TopPanel *topPanel_ = nullptr;
    Last3Jokers *jokers_ = nullptr;
    Last10Data *last10_ = nullptr;
    Messagebox *message_ = nullptr;
    TimerWidget *timer_ = nullptr;
    SelectCurrentChip *chips_ = nullptr;
    TakeAndBettotalWidget *take_ = nullptr;
    RightsideButtons *buttons_ = nullptr;
    TarvoWidget *tarvo_ = nullptr;
    BettingScreen *pad_ = nullptr;

    // The unscaled source; relayout releases it after each scaling.
    QPixmap background_;
    QPixmap scaledBackground_;
    QSize scaledFor_; // device pixels
    // The zero-delay timer that the first showEvent starts.
    std::unique_ptr<SourceTimer> firstFrame_;
    bool firstFrameDone_ = false;
    // initializePlayer holds a weak copy to see whether the screen still exists after an await.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern template class WheelScreen<Game1>;
extern template class WheelScreen<Game2>;

// moc does not handle class templates, so each game's Q_OBJECT lives in a plain subclass.
class Game1Screen : public WheelScreen<Game1> {
    Q_OBJECT
public:
    Game1Screen(WheelRoundEngine<Game1> &engine, WheelScreenContainers<Game1> shown, QWidget *parent = nullptr)
        : WheelScreen<Game1>(engine, shown, parent)
    {
    }
};

class Game2Screen : public WheelScreen<Game2> {
    Q_OBJECT
public:
    Game2Screen(WheelRoundEngine<Game2> &engine, WheelScreenContainers<Game2> shown, QWidget *parent = nullptr)
        : WheelScreen<Game2>(engine, shown, parent)
    {
    }
};

// The views keep the names each game gives them.
using Game2TopPanel = TopPanel;
using Game2Last3Jokers = Last3Jokers;
using Game2Last10Data = Last10Data;
using Game1Messagebox = Messagebox;
using Game2Messagebox = Messagebox;
using Game2TimerWidget = TimerWidget;
using Game2SelectCurrentChip = SelectCurrentChip;
using Game2TakeAndBettotalWidget = TakeAndBettotalWidget;
using Game2RightsideButtons = RightsideButtons;
using Game1BettingScreen = BettingScreen;
using Game2BettingScreen = BettingScreen;
using Game1WheelWidget = WheelWidget;
using Game2WheelWidget = WheelWidget;

} // namespace tarvo
