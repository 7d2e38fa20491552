/*
 * Holds one pending transfer for display. updateDeposit replaces the state with a blinking one
 * that carries the amount and id, and clearDeposit returns it to not blinking, zero and an empty
 * id.
 */
#pragma once

#include "core/cubit.h"

#include <QString>

namespace tarvo {

// A pending transfer waiting for the retailer's acceptance.
struct DepositBlinkingState {
    bool isBlinking = false;
    double amount = 0.0; // rupees
    QString transactionId;
};

class DepositBlinkingCubit : public Cubit<DepositBlinkingState> {
public:
    DepositBlinkingCubit() : Cubit(DepositBlinkingState{}) {}

    void updateDeposit(const QString &transactionId, double amount)
    {
        emit(DepositBlinkingState{true, amount, transactionId});
    }
    void clearDeposit() { emit(DepositBlinkingState{}); }
};

} // namespace tarvo
