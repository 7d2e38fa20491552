#pragma once

#include "core/games.h"
#include "roulette/rouletteroundengine.h"
#include "roulette/ui/screenparts.h"

#include <QWidget>

#include <functional>

namespace tarvo {

class BlinkingWrapper;
struct Session;
template <class G>
class RiveManager;
namespace anim {
class AnimationView;
}

// The views of a roulette screen that show state containers. Each follows its containers for
// as long as it lives.

// Exit, user, balance, win, draw date and time, ticket id and Info, spread evenly.
template <class G>
class TopContents : public QWidget {
public:
    TopContents(const Session &session, BalanceCubit &balance, ChecklastbetCubit<G> &check,
                DrawtimeDateCubit<G> &drawTime, StoreTicketCubit<G> &store, std::function<void()> onExit,
                QWidget *parent = nullptr);

    PictureTile *exitTile() const { return tiles_[0]; }
    PictureTile *tile(int index) const { return tiles_[index]; }
    static constexpr int kTiles = 8;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showBalance();
    void showWin();
    void showDrawTime();
    void showTicket();

    BalanceCubit &balance_;
    ChecklastbetCubit<G> &check_;
    DrawtimeDateCubit<G> &drawTime_;
    StoreTicketCubit<G> &store_;
    PictureTile *tiles_[kTiles];
};

// "Total Bet.png" with the sum of the stakes.
template <class G>
class TotalBetWidget : public PictureTile {
public:
    explicit TotalBetWidget(RouletteBetCubit<G> &bets, QWidget *parent = nullptr);
};

// The countdown on the timer picture: Game3 turns red and pulses at 10 and below.
template <class G>
class RouletteTimerWidget : public QWidget {
public:
    explicit RouletteTimerWidget(TimerCubit<G> &timer, QWidget *parent = nullptr);
    QString text() const;
    bool isPulsing() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void show(const TimerState<G> &state);

    PictureTile *picture_;
    PictureTile *number_;
    BlinkingWrapper *pulse_;
};

// The last results of Game3 on "Last 10 Win.png": ten cells, the newest on the right.
class Last10WinnersWidget : public QWidget {
    Q_OBJECT
public:
    explicit Last10WinnersWidget(Last10dataCubit<Game3> &results, QWidget *parent = nullptr);
    // The results in the order drawn, left to right; empty before loading.
    QStringList cells() const { return cells_; }
    bool isLoaded() const { return loaded_; }
    QColor cellColour(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QStringList cells_;
    bool loaded_ = false;
    QPixmap background_;
};

// The last results of Game4: a column (on the screen) or a row (above the enlarged table).
class Last10dataWidgetGame4 : public QWidget {
    Q_OBJECT
public:
    Last10dataWidgetGame4(Last10dataCubit<Game4> &results, bool horizontal, QWidget *parent = nullptr);
    QStringList cells() const { return cells_; }
    bool isLoaded() const { return loaded_; }
    bool isHorizontal() const { return horizontal_; }
    QColor cellColour(int index) const;
    // The size the form takes for a screen of `screen` (cells 0.12·H × 0.08·H, or 0.15·H × 0.09·H).
    QSizeF cellSize(QSizeF screen) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool horizontal_;
    QStringList cells_;
    bool loaded_ = false;
};

// The game's wheel: the animation player's artboard, scaled to fit; it takes no touches.
template <class G>
class RouletteWheelWidget : public QWidget {
public:
    explicit RouletteWheelWidget(RiveManager<G> &player, QWidget *parent = nullptr);
    anim::AnimationView *view() const { return view_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    anim::AnimationView *view_;
};

// The message line: the round's rule text, or for 4 s a failed ticket's message.
template <class G>
class RouletteMessageLine : public MessageStrip {
public:
    RouletteMessageLine(RouletteRoundEngine<G> &engine, QWidget *parent = nullptr);

private:
    void refresh();
    RouletteRoundEngine<G> &engine_;
};

using BottomMessageGame3 = RouletteMessageLine<Game3>;
using BottomMessagegame4 = RouletteMessageLine<Game4>;
using TimerWidgetGame4 = RouletteTimerWidget<Game4>;

extern template class TopContents<Game3>;
extern template class TopContents<Game4>;
extern template class TotalBetWidget<Game3>;
extern template class TotalBetWidget<Game4>;
extern template class RouletteTimerWidget<Game3>;
extern template class RouletteTimerWidget<Game4>;
extern template class RouletteWheelWidget<Game3>;
extern template class RouletteWheelWidget<Game4>;
extern template class RouletteMessageLine<Game3>;
extern template class RouletteMessageLine<Game4>;

} // namespace tarvo
