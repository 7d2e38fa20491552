#pragma once

#include <QByteArray>
#include <QHash>
#include <QSize>
#include <QString>

#include <functional>
#include <initializer_list>

class QWidget;

namespace tarvo::test {

// Checks a screen at fixed animation phases, at 1920 x 1080:
// - what the frames put on screen (each repainting only what moved since the step before)
//   equals a full repaint at that phase: every channel within kFrameTolerance;
// - the screen looks as it did before: the mean colour of every 40 x 40 block is within a
//   tolerance of the one recorded in screens_before.txt (taken from the earlier build at the same
//   phase; no picture is kept in the repository). After an intended change of look, run with
//   TARVO_WRITE_SCREENS_BEFORE=1 to record the new means of the phases that ran.
class FrameCheck {
public:
    static constexpr int kFrameTolerance = 2;
    static constexpr int kLookTolerance = 6;
    static inline const QSize kSize{1920, 1080};

    FrameCheck();
    // Writes the recorded means when recording.
    ~FrameCheck();

    // Calls moveTo(step) for each step, each followed by a frame drawn as the window draws one
    // (only the regions made dirty), then checks the window of `root` as named. QVERIFY-style:
    // returns false after reporting a failure.
    bool check(QWidget *root, const std::function<void(qint64)> &moveTo, std::initializer_list<qint64> steps,
               const QString &name, int lookTolerance = kLookTolerance);

private:
    QHash<QString, QByteArray> before_;
    QHash<QString, QByteArray> recorded_;
    bool record_;
};

} // namespace tarvo::test
