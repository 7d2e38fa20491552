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
    // The request may have reached the backend, but no readable answer came back.
    static inline const QString kOutcomeUnknown =
        QStringLiteral("No answer from the server. Check the balance before trying again.");

    struct AgentLookup {
        std::optional<QString> role; // set when the agent was found
        QString failure;             // the text to show otherwise
    };
    struct WithdrawalResult {
        enum class Outcome { Accepted, Refused, Unknown };
        Outcome outcome = Outcome::Refused;
        QString failure; // the text to show when not accepted
        bool accepted() const { return outcome == Outcome::Accepted; }
    };

    // Start-up of the lobby: every game's winning numbers and last results.
    static void startRoundFeeds();
    // The pending transfer into DepositBlinkingCubit.
    static QCoro::Task<> callWithdrawalApis();
    // Asks for the parent agent and ignores the answer.
    static QCoro::Task<> hitBeforeWithdrawl();
    static QCoro::Task<AgentLookup> lookupParentAgent();
    // On acceptance, and when the outcome is unknown (no answer in time, a reply that does not
    // read), the balance is refreshed through a silent sign-in.
    static QCoro::Task<WithdrawalResult> requestWithdrawal(QString password, double amount);
    // Accepts the pending transfer, clears the notice and refreshes the balance. An unknown
    // outcome refreshes the balance and checks the pending transfer again.
    static QCoro::Task<> approveAndRefresh();
};

} // namespace tarvo
