#pragma once

#include "lobby/lobbyflows.h"
#include "lobby/ui/controls.h"
#include "lobby/ui/gamecards.h"
#include "lobby/ui/travellinglogo.h"
#include "lobby/ui/withdrawaldialog.h"
#include "widgets/framepipeline.h"

#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace tarvo {

class ChipRow;
class GameCard;
class LobbyChip;
class WithdrawalDialog;

// The lobby: who is signed in, the balance, the pending-transfer notice, withdrawals, and the
// four game cards over a travelling logo. One ambient clock drives the logo, the fading content
// and the notice's blink. A frame repaints where the logo was and is (its footprint, not its
// rectangle) over the cached background, and the top bar and cards (each drawn from its cached
// look at the content's opacity) only when that opacity has moved by a visible step.
class GameSelection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCycleMs = 6000;
    static constexpr int kNoticeBlinkMs = 500;
    // The logo is faded and drifts slowly: film's rate moves it as smoothly to the eye as 30.
    static constexpr int kFps = 24;

    static inline const QString kAgentFailed = LobbyFlows::kAgentFailed;
    static inline const QString kAgentError = LobbyFlows::kAgentError;
    static inline const QString kRequestFailed = LobbyFlows::kRequestFailed;
    static inline const QString kNetworkError = LobbyFlows::kNetworkError;
    static inline const QString kSubmitted = QStringLiteral("Withdrawal request submitted successfully!");

    explicit GameSelection(QWidget *parent = nullptr);
    ~GameSelection() override;

    QCoro::Task<> callWithdrawalApis();
    QCoro::Task<> hitBeforeWithdrawl();
    QCoro::Task<> handleWithdrawal();
    void showWithdrawalDialog(const QString &role);
    // Shows the failure text itself; the dialog closes unless the request was refused.
    QCoro::Task<LobbyFlows::WithdrawalResult::Outcome> submitWithdrawal(QString password, double amount);
    QCoro::Task<> approveAndRefresh();

    void showMessage(const QString &text, TransientMessage::Tone tone);

    // For tests and screenshots.
    QString userText() const;
    QString balanceText() const;
    QString noticeText() const; // empty while no notice is shown
    double noticeOpacity() const;
    QString cardLabel(int index) const;
    QAbstractButton *card(int index) const;
    QAbstractButton *withdrawButton() const;
    QAbstractButton *noticeChip() const;
    QAbstractButton *refreshButton() const;
    QAbstractButton *closeButton() const;
    WithdrawalDialog *withdrawalDialog() const { return dialog_; }
    TransientMessage *message() const { return message_; }
    // 0.5 .. 1: the top bar's and the cards' opacity as last drawn.
    double contentOpacity() const;
    // The logo's box in widget coordinates.
    QRectF logoBox() const;
    // The logo's, the content's and the notice's clock (from the first show); tests freeze it.
    FrameClock *clock() const { return clock_; }
    // 0 .. 1 .. 0 over kCycleMs forth and back.
    double cycleValue() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    GameCard *buildGameCard(const GameCardEntry &entry);
    void startUp();
    void relayout();
    void showDeposit();
    void openCard(int index);
    void frame();
    QRectF logoTarget() const;

    std::vector<GameCardEntry> entries_;
    std::vector<GameCard *> cards_;
    ChipRow *chips_ = nullptr;
    LobbyChip *user_ = nullptr;
    LobbyChip *balance_ = nullptr;
    LobbyChip *notice_ = nullptr;
    LobbyChip *withdraw_ = nullptr;
    ImageButton *refresh_ = nullptr;
    ImageButton *close_ = nullptr;
    TransientMessage *message_ = nullptr;
    QPointer<WithdrawalDialog> dialog_;
    FrameClock *clock_ = nullptr;
    qint64 phaseMs_ = 0; // the clock's time at the last frame: what is drawn
    bool blinking_ = false;
    qint64 blinkStartMs_ = 0;
    int contentAlpha_ = 255; // the content's opacity as drawn, in 1/255
    LayerCache background_;
    TravellingLogo logo_;
    QRectF logoDrawn_; // where the last frame put the logo
    QRegion logoFootprint_;
    bool startedUp_ = false;
};

} // namespace tarvo
