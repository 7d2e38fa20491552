#pragma once

#include "services/animation/animationfile.h"

#include <QObject>

#include <vector>

namespace tarvo::anim {

class TimelineController;

// A live artboard of a loaded file: its shape, the controllers attached to it, and the pose
// that results from layering those controllers over the default values in attach order.
class Artboard : public QObject {
    Q_OBJECT
public:
    explicit Artboard(ArtboardDesc desc, QObject *parent = nullptr);
    ~Artboard() override;

    const ArtboardDesc &description() const { return desc_; }
    const QString &name() const { return desc_.name; }

    // Attaches and restarts `controller`; does nothing (returns false) when the artboard has
    // no timeline of its name.
    bool attach(TimelineController &controller);
    void detach(TimelineController &controller);
    const std::vector<TimelineController *> &attached() const { return attached_; }

    // Moves the playing timelines on; returns whether anything is still moving.
    bool advance(double seconds);
    bool isMoving() const;

    Pose pose() const;
    // The index of the pocket under the pointer in the current pose.
    int pocketAtPointer() const;
    QString labelAtPointer() const;

Q_SIGNALS:
    // Something is about to be attached, detached, started or stopped: a clock brings the
    // playing timelines up to date first.
    void aboutToChange();
    // Something was attached, detached or started: a view should start drawing frames.
    void changed();

private:
    friend class TimelineController;
    ArtboardDesc desc_;
    std::vector<TimelineController *> attached_;
};

} // namespace tarvo::anim
