#pragma once

#include "lobby/lobbyflows.h"
#include "lobby/ui/controls.h"
#include "lobby/ui/gamecards.h"
#include "lobby/ui/withdrawaldialog.h"

#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace tarvo {

class ChipRow;
class GameCard;
class LobbyChip;
class PingPongDriver;
class WithdrawalDialog;

// The lobby: who is signed in, the balance, the pending-transfer notice, withdrawals, and the
// four game cards over a travelling logo.
class GameSelection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCycleMs = 6000;
    static constexpr int kNoticeBlinkMs = 500;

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
    // 0.5 .. 1: the top bar's and the cards' opacity.
    double contentOpacity() const;
    // The logo's box in widget coordinates.
    QRectF logoBox() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    GameCard *buildGameCard(const GameCardEntry &entry);
    void startUp();
    void relayout();
    void showDeposit();
    void openCard(int index);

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
    PingPongDriver *cycle_ = nullptr;
    PingPongDriver *blink_ = nullptr;
    QPixmap logo_;
    bool startedUp_ = false;
};

} // namespace tarvo
