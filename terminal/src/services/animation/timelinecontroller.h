#pragma once

#include <QPointer>
#include <QString>

namespace tarvo::anim {

class Artboard;
struct Timeline;

// Plays the one timeline of an artboard that carries its name. Attaching starts the timeline
// from the beginning (playing at once when autoplay is on); detaching stops and resets it.
class TimelineController {
public:
    explicit TimelineController(QString animationName, bool autoplay = false, double mix = 1.0);
    ~TimelineController();
    TimelineController(const TimelineController &) = delete;
    TimelineController &operator=(const TimelineController &) = delete;

    const QString &animationName() const { return name_; }
    bool autoplay() const { return autoplay_; }
    double mix() const { return mix_; }

    bool isActive() const { return active_; }
    void setActive(bool active);
    double time() const { return time_; }
    bool isAttached() const { return !artboard_.isNull(); }
    // Still changing the artboard: attached, active and not at the end of a one-shot timeline.
    bool isMoving() const;

private:
    friend class Artboard;
    void advance(double seconds);
    double localTime() const;

    QString name_;
    bool autoplay_;
    double mix_;
    bool active_ = false;
    double time_ = 0;
    QPointer<Artboard> artboard_;
    const Timeline *timeline_ = nullptr;
};

} // namespace tarvo::anim
