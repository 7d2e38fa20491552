#pragma once

#include "core/cubit.h"

#include <functional>
#include <memory>

namespace tarvo {

class BalanceCubit;

// Where the stakes on one game's table stand towards the backend, for the shown balance: the
// backend holds nothing of an open table, may hold a sent one, and an unknown outcome is settled
// by the next balance read (the stakes leave the table, no refund) and the next last-bet check.
// Lives as long as the game's bet model.
class TableStakes {
public:
    enum class Status { Open, Sent };

    // `tableTotal` answers what the table holds; `dropTable` empties it without a refund.
    TableStakes(BalanceCubit &balance, std::function<double()> tableTotal, std::function<void()> dropTable);
    ~TableStakes();
    TableStakes(const TableStakes &) = delete;
    TableStakes &operator=(const TableStakes &) = delete;

    Status status() const { return status_; }
    bool isOpen() const { return status_ == Status::Open; }
    // What of the table the backend does not hold.
    double unheld() const;

    // A Bet OK sent the table as a ticket.
    void sent();
    // The backend refused it: the stakes are the table's again, and deducted from what it last said.
    void refused();
    // No proof either way: locked and deducted until a balance read after the send has landed;
    // the round stays closed until a last-bet check started after the send has answered. False
    // when such a check has answered already: the outcome is known.
    bool outcomeUnknown();
    // The table was emptied: what comes next is a new table.
    void cleared();

    // Last-bet checks: one that started after the send and has answered settles its outcome.
    void checkStarted() { ++checksStarted_; }
    void checkAnswered();
    // Stakes sent, or a ticket of unknown outcome that no check has settled yet.
    bool awaitsCheck() const { return status_ == Status::Sent || unknownUntilCheck_; }

private:
    void onBalance();

    BalanceCubit &balance_;
    std::weak_ptr<const void> balanceAlive_;
    std::function<double()> tableTotal_;
    std::function<void()> dropTable_;
    Status status_ = Status::Open;
    bool awaitingRead_ = false;
    bool unknownUntilCheck_ = false;
    quint64 readsAtSend_ = 0;
    unsigned checksStarted_ = 0;
    unsigned checksAtSend_ = 0;
    unsigned checksSettled_ = 0;
    Subscription balanceSub_;
};

} // namespace tarvo
