#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tarvo {

// The lobby's requests to the backend: the pending transfer and its acceptance, the parent agent,
// the withdrawal request, and the round feeds the lobby starts. They touch only registry
// containers after a request, never a page, so a page may go away while one runs.
class LobbyFlows {
public:
    static inline const QString kAgentFailed = QStringLiteral("Failed to fetch agent details");
    static inline const QString kAgentError = QStringLiteral("Error fetching agent details");
    static inline const QString kRequestFailed = QStringLiteral("Request failed");
    static inline const QString kNetworkError = QStringLiteral("Network error occurred");

    struct AgentLookup {
        std::optional<QString> role; // set when the agent was found
        QString failure;             // the text to show otherwise
    };
    struct WithdrawalResult {
        bool accepted = false;
        QString failure; // the text to show when not accepted
    };

    // Start-up of the lobby: every game's winning numbers and last results.
    static void startRoundFeeds();
    // The pending transfer into DepositBlinkingCubit.
    static QCoro::Task<> callWithdrawalApis();
    // Asks for the parent agent and ignores the answer.
    static QCoro::Task<> hitBeforeWithdrawl();
    static QCoro::Task<AgentLookup> lookupParentAgent();
    // On acceptance the balance is refreshed through a silent sign-in.
    static QCoro::Task<WithdrawalResult> requestWithdrawal(QString password, double amount);
    // Accepts the pending transfer, clears the notice and refreshes the balance.
    static QCoro::Task<> approveAndRefresh();
};

} // namespace tarvo
