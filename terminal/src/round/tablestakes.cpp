#include "round/tablestakes.h"

#include "account/balancecubit.h"

namespace tarvo {

TableStakes::TableStakes(BalanceCubit &balance, std::function<double()> tableTotal, std::function<void()> dropTable)
    : balance_(balance),
      balanceAlive_(balance.lifetime()),
      tableTotal_(std::move(tableTotal)),
      dropTable_(std::move(dropTable))
{
    balance_.trackTable(this, [this] { return unheld(); });
    balanceSub_ = balance_.listen([this](const BalanceState &) { onBalance(); });
}

TableStakes::~TableStakes()
{
    if (!balanceAlive_.expired())
        balance_.trackTable(this, {});
}

double TableStakes::unheld() const { return status_ == Status::Open ? tableTotal_() : 0.0; }

void TableStakes::sent()
{
    status_ = Status::Sent;
    readsAtSend_ = balance_.backendReads();
    checksAtSend_ = checksStarted_;
}

void TableStakes::refused()
{
    if (status_ == Status::Open)
        return;
    status_ = Status::Open;
    // A balance that landed while the ticket was out counted these stakes as the backend's.
    if (balance_.backendReads() > readsAtSend_)
        balance_.reapplyBackend();
}

bool TableStakes::outcomeUnknown()
{
    // A check that started after the send has answered meanwhile: it knew the ticket.
    if (checksSettled_ > checksAtSend_)
        return false;
    unknownUntilCheck_ = true;
    awaitingRead_ = true;
    onBalance();
    return true;
}

void TableStakes::cleared()
{
    status_ = Status::Open;
    awaitingRead_ = false;
}

void TableStakes::checkAnswered()
{
    checksSettled_ = checksStarted_;
    if (checksSettled_ > checksAtSend_)
        unknownUntilCheck_ = false;
}

void TableStakes::onBalance()
{
    if (!awaitingRead_ || balance_.backendReads() <= readsAtSend_)
        return;
    awaitingRead_ = false;
    // The backend's balance, read after the send, stands: the stakes leave the table unrefunded.
    if (status_ == Status::Sent && tableTotal_() > 0)
        dropTable_();
    status_ = Status::Open;
}

} // namespace tarvo
