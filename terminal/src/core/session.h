#pragma once

#include <QString>

#include <optional>

namespace tarvo {

// Process-wide values set by the sign-in; touched only from the UI thread.
struct Session {
    std::optional<int> userid; // none before the first sign-in
    QString loggedInUsername;
    double balance = 0.0;      // rupees
    QString systemId;          // the device id sent with the login and every ticket
    double screenWidth = 0.0;  // the window's logical size, recorded by the login screen
    double screenHeight = 0.0;
};

Session &session();

// The five round flags of one game; each game has its own set (roundFlags<G>() in games.h).
struct RoundFlags {
    bool ticketSent = false;
    bool betsLocked = false;
    bool takePending = false;
    bool ticketConfirmed = false;
    bool betOkBusy = false;
};

} // namespace tarvo
