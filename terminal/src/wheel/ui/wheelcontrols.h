#pragma once

#include "wheel/ui/wheellook.h"
#include "wheel/ui/wheelpanels.h"
#include "widgets/blinkingimage.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <set>

class QVariantAnimation;

namespace tarvo {

class CustomPressDetector;

// The six chips in a grid of three columns; the selected one larger inside a yellow glow.
class SelectCurrentChip : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<int, 6> kChips{10, 50, 100, 500, 1000, 2000};
    static constexpr int kRowGap = 10;
    static constexpr int kSelectMs = 200;

    SelectCurrentChip(const WheelLook &look, std::function<void(int)> onChip, QWidget *parent = nullptr);

    void setSelected(int value);
    int selected() const { return selected_; }
    QRectF cellRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double growth(int index) const; // 0 normal … 1 selected

    std::function<void(int)> onChip_;
    QPixmap chips_[kChips.size()];
    QPixmap glow_;
    int selected_ = 0;
    int previous_ = 0;
    QVariantAnimation *change_;
};

// Take (blinking) over the bet total.
class TakeAndBettotalWidget : public QWidget {
    Q_OBJECT
public:
    TakeAndBettotalWidget(const WheelLook &look, const BlinkHandle &takeBlink, std::function<void()> onTake,
                          QWidget *parent = nullptr);
    void setTotal(int total);
    QString totalText() const { return total_; }
    QAbstractButton *takeButton() const { return take_; }
    QRectF totalRect() const { return totalRect_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    WheelLook look_;
    PictureButton *take_;
    QPixmap totalPicture_;
    QRectF totalRect_;
    QString total_;
};

// Cancel, Previous Bet, Bet OK and Previous Cancel in two rows.
class RightsideButtons : public QWidget {
    Q_OBJECT
public:
    enum Button { Cancel, PreviousBet, BetOk, PreviousCancel };

    RightsideButtons(const WheelLook &look, const BlinkHandle &betOkBlink, const BlinkHandle &prevBetBlink,
                     std::function<void(Button)> onButton, QWidget *parent = nullptr);
    QAbstractButton *button(Button which) const { return buttons_[which]; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::array<PictureButton *, 4> buttons_{};
};

// One number of the pad: its stake over its (blinking) picture.
class PadCell : public QWidget {
    Q_OBJECT
public:
    PadCell(const WheelLook &look, const QString &number, const BlinkHandle &blink, QWidget *parent = nullptr);
    void setStake(int stake);
    QString stakeText() const { return stake_; }
    BlinkingImage *picture() const { return picture_; }
    void setUnit(double unit, double gap);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WheelLook look_;
    QPixmap field_;
    QPixmap sizedField_; // the field at its box's size
    BlinkingImage *picture_;
    QString stake_;
    double unit_ = 0;
};

// The ten numbers in one row, "1" … "9", "0", each behind a press detector.
class BettingScreen : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QString &)> onTap;
        std::function<void(const QString &)> onLongPressStart;
        std::function<void(const QString &)> onLongPressEnd;
    };
    static inline const QStringList padNumbers{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                               QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                               QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                               QStringLiteral("0")};

    BettingScreen(const WheelLook &look, Callbacks callbacks, QWidget *parent = nullptr);

    void setStakes(const std::map<QString, int> &stakes);
    // The pictures of these numbers blink, the others not (a number without a picture is ignored).
    void setBlinking(const std::set<QString> &numbers);
    bool isBlinking(const QString &number) const;
    CustomPressDetector *detector(const QString &number) const;
    PadCell *cell(const QString &number) const;
    // The row's height for a window width.
    static double rowHeight(double windowWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::map<QString, BlinkHandle> blinkKeys_;
    std::map<QString, PadCell *> cells_;
    std::map<QString, CustomPressDetector *> detectors_;
};

// Game2's brand on the wheel's foot: the name ribbon, and the logo standing on it. At the
// screen's proportions a logo filling the whole view would hide the wheel's hub and result band,
// so the logo's visible part keeps to the wheel's foot.
class TarvoWidget : public QWidget {
    Q_OBJECT
public:
    explicit TarvoWidget(const WheelLook &look, QWidget *parent = nullptr);

    // Where the logo and the ribbon land, in the view's coordinates.
    QRectF logoRect() const;
    QRectF nameRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString logoPath_;
    QRect logoContent_; // the logo's drawn part, without its transparent margin and faint glow
    QString namePath_;
    QPixmap cache_; // both, at the view's size; a wheel frame beneath only blits from it
};

} // namespace tarvo
