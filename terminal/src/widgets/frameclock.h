#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

class QWidget;

namespace tarvo {

// The one clock of an animated thing (a screen's ambient motion, an animation player). Its time
// is wall time since start(): it keeps running while nothing is painted, so motion that was
// covered is where it should be when it shows again. It sends tick() at frameRate() only while
// it runs and one of its watched widgets is showing (see isShowing); otherwise it sleeps and
// wakes on the watched widgets' show, hide, expose and window-state events (and a slow check for
// pages covered without being hidden). Views connect tick() to a repaint of what moved and read
// the phase from elapsedMs(); they never advance anything themselves.
class FrameClock : public QObject {
    Q_OBJECT
public:
    static constexpr int kAmbientFps = 30; // slow motion: glows, travelling logo, idle wheel
    static constexpr int kMotionFps = 60;  // fast motion: a spinning wheel
    static constexpr int kCoveredCheckMs = 250;

    explicit FrameClock(QObject *parent = nullptr);
    ~FrameClock() override;

    void setFrameRate(int fps);
    int frameRate() const { return fps_; }

    // Starts the wall time at 0 (or continues a frozen clock from its frozen time).
    void start();
    // Stops ticking; the time stands where it is.
    void stop();
    bool isRunning() const { return running_; }
    // Running and sending ticks right now.
    bool isTicking() const { return ticker_.isActive(); }

    // Milliseconds since start(), kept while nothing is painted; the frozen time while frozen.
    qint64 elapsedMs() const;
    // Tests and screenshots: the clock stands at `ms`, sends one tick and no more until start().
    void freezeAt(qint64 ms);
    bool isFrozen() const { return frozen_; }

    // Ticks only while one of these widgets is showing; a clock without any never ticks.
    void watch(QWidget *widget);
    void unwatch(QWidget *widget);

Q_SIGNALS:
    void tick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reconsider();
    bool anyShowing();

    int fps_ = kAmbientFps;
    bool running_ = false;
    bool frozen_ = false;
    qint64 frozenMs_ = 0;
    qint64 offsetMs_ = 0; // time at the last start()
    QElapsedTimer wall_;
    QTimer ticker_;
    QTimer coveredCheck_;
    std::vector<QPointer<QWidget>> watched_;
};

// Whether painting `widget` would show anything: it is visible, its window is neither minimised
// nor unexposed, and it is not wholly covered by opaque siblings (a page under another page).
bool isShowing(const QWidget *widget);

} // namespace tarvo
