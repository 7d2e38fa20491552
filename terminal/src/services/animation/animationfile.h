#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace tarvo::anim {

// Thrown for a missing, unreadable or malformed animation file.
class AnimationFileError : public Error {
public:
    explicit AnimationFileError(const QString &message) : Error(message, 1) {}
};

// Everything a timeline can move. The names are the keys used in the file.
enum class Property {
    WheelRotation,    // degrees, clockwise
    WheelHighlight,   // index of the highlighted pocket, -1 for none (stepped)
    HighlightOpacity, // 0..1
    LightsOpacity,    // 0..1, the lamps around the rim
    BallAngle,        // degrees, clockwise from the pointer
    BallRadius,       // fraction of the wheel radius
    BallOpacity,      // 0..1
    BandOffset,       // position of the result band's strip, in items
    BandScale,        // scale of the band's content
    BandOpacity,      // 0..1
};
inline constexpr int kPropertyCount = 10;

QLatin1StringView propertyName(Property p);
double propertyDefault(Property p);
bool isStepped(Property p);

// Property values of the artboard at one moment.
using Pose = std::array<double, kPropertyCount>;
Pose defaultPose();
inline double &at(Pose &pose, Property p) { return pose[static_cast<int>(p)]; }
inline double at(const Pose &pose, Property p) { return pose[static_cast<int>(p)]; }

enum class Ease { Hold, Linear, OutCubic, InOutSine };

struct Key {
    double time = 0; // seconds
    double value = 0;
    Ease ease = Ease::Linear; // how the value moves on to the next key
};

struct Track {
    Property property = Property::WheelRotation;
    std::vector<Key> keys; // ascending time, at least one
    double valueAt(double time) const;
};

enum class Loop { OneShot, Loop };

struct Timeline {
    QString name;
    double duration = 0; // seconds
    Loop loop = Loop::OneShot;
    std::vector<Track> tracks;
};

struct Pocket {
    QString label;
    QColor color;
};

struct WheelShape {
    QPointF center;
    double radius = 0;
    double hubRadius = 0;
    QColor rimColor;
    QColor labelColor;
    int lights = 0; // lamps around the rim
    bool ball = false;
    std::vector<Pocket> pockets; // clockwise from the pointer at rotation 0
    double pocketAngle() const { return 360.0 / double(pockets.size()); }
    // The pocket under the pointer (top) at `rotation` degrees.
    int pocketAt(double rotation) const;
    // The rotation in [0, 360) that puts pocket `index` under the pointer.
    double restingRotation(int index) const;
};

struct BandItem {
    QString name;
    QString kind; // "blank", "text", "tree", "dollar" or "coins"
    QString label;
    QColor color;
};

struct Band {
    QRectF rect;
    QColor color;
    std::vector<BandItem> items; // empty: the artboard has no band
};

struct ArtboardDesc {
    QString name;
    QSizeF size;
    QColor background;
    WheelShape wheel;
    Band band;
    std::vector<Timeline> timelines;
    const Timeline *timeline(const QString &name) const;
};

struct AnimationFile {
    static constexpr int kVersion = 1;
    static constexpr QLatin1StringView kFormat{"tarvo-animation"};

    std::vector<ArtboardDesc> artboards;
    int mainArtboard = 0;

    // Throws AnimationFileError naming what is wrong.
    static AnimationFile parse(const QByteArray &json);
    static AnimationFile load(const QString &path);
};

} // namespace tarvo::anim
