/*
 * Runs the shared wheel-family screen cases for Game1. Each slot, including the QtTest lifecycle
 * hooks, forwards to the WheelScreenCases<Game1> member, so the same cases can serve other wheel
 * games. Each _data slot forwards to the matching ...Data method, which QtTest calls before the
 * data-driven slot of the same base name.
 */
#include "wheel/ui/wheelscreen.h"
#include "wheelscreencases.h"

using namespace tarvo;

// Game1 played from the lobby against the reference backend (the cases are the wheel family's).
class TestGame1Screen : public QObject {
    Q_OBJECT
    test::WheelScreenCases<Game1> cases_;

private Q_SLOTS:
    void initTestCase() { cases_.initTestCase(); }
    void cleanupTestCase() { cases_.cleanupTestCase(); }
    void init() { cases_.init(); }
    void cleanup() { cases_.cleanup(); }

    void cardOpensTheGame() { cases_.cardOpensTheGame(); }
    void layoutAtBothSizes() { cases_.layoutAtBothSizes(); }
    void automaticBetOkSendsTheStakes() { cases_.automaticBetOkSendsTheStakes(); }
    // QtTest pairs a data slot with its test by the "_data" suffix, so the slot name must keep
    // that suffix even though the cases method is named betOkTapsData.
    void betOkTaps_data() { cases_.betOkTapsData(); }
    void betOkTaps() { cases_.betOkTaps(); }
    void failedTicket_data() { cases_.failedTicketData(); }
    void failedTicket() { cases_.failedTicket(); }
    void slowReplyKeepsTheTableClosed() { cases_.slowReplyKeepsTheTableClosed(); }
    void balanceReadWithStakesOnTheTable() { cases_.balanceReadWithStakesOnTheTable(); }
    void automaticBetOkAroundEleven_data() { cases_.automaticBetOkAroundElevenData(); }
    void automaticBetOkAroundEleven() { cases_.automaticBetOkAroundEleven(); }
    void entryCheckOpensBetting() { cases_.entryCheckOpensBetting(); }
    void leavingDuringTheEntryCheck() { cases_.leavingDuringTheEntryCheck(); }
    void drawNumberAfterZero() { cases_.drawNumberAfterZero(); }
    void leavingTheScreen_data() { cases_.leavingTheScreenData(); }
    void leavingTheScreen() { cases_.leavingTheScreen(); }
    void lossClearsAndPreviousBetRestores() { cases_.lossClearsAndPreviousBetRestores(); }
    void noOpenTicketDeletesLeftBehindEntry() { cases_.noOpenTicketDeletesLeftBehindEntry(); }
    void forcedWinSpinShowTake() { cases_.forcedWinSpinShowTake(); }
};

QTEST_MAIN(TestGame1Screen)
#include "tst_game1screen.moc"
