/*
 * Reads and checks an animation document: JSON artboards, each with a wheel, an optional band and
 * named timelines of keyframed tracks. It also evaluates those tracks. parse() checks format and
 * version, then each nested object in turn. It throws AnimationFileError naming a dotted path to
 * the first bad field, such as "artboards[0].wheel.pockets[3]", and load() puts the file path in
 * front of that message. A property table gives each animatable property its file name, its value
 * when no track drives it and whether it is stepped. Track::valueAt and the WheelShape pocket
 * helpers work on the parsed data.
 */
#include "services/animation/animationfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <set>

namespace tarvo::anim {

namespace {

// One row per Property value, looked up by the enum's integer: base is what defaultPose() and
// propertyDefault() give, stepped is what isStepped() reports.
struct PropertyInfo {
    QLatin1StringView name;
    double base;
    bool stepped;
};

// Row order must match the Property enum: property() turns a row index into Property(i) and
// propertyName() indexes back the same way, so a row out of place maps a name to the wrong
// property.
constexpr std::array<PropertyInfo, kPropertyCount> kProperties{{
    {QLatin1StringView("wheel.rotation"), 0.0, false},
    {QLatin1StringView("wheel.highlight"), -1.0, true},
    {QLatin1StringView("highlight.opacity"), 0.0, false},
    {QLatin1StringView("lights.opacity"), 1.0, false},
    {QLatin1StringView("ball.angle"), 0.0, false},
    {QLatin1StringView("ball.radius"), 0.9, false},
    {QLatin1StringView("ball.opacity"), 0.0, false},
    {QLatin1StringView("band.offset"), 0.0, false},
    {QLatin1StringView("band.scale"), 1.0, false},
    {QLatin1StringView("band.opacity"), 1.0, false},
}};

// Limits that keep a hostile file from making us allocate or draw without bound.
constexpr int kMaxPockets = 64;
constexpr int kMaxLights = 256;
constexpr int kMaxKeys = 4096;
constexpr double kMaxDuration = 600.0;
constexpr double kMaxSize = 10000.0;

// Being [[noreturn]] lets ease() and property() end on fail() with no return after it.
[[noreturn]] void fail(const QString &why)
{
    throw AnimationFileError(why);
}

QJsonObject object(const QJsonValue &v, const QString &what)
{
    if (!v.isObject())
        fail(QStringLiteral("%1 is not an object").arg(what));
    return v.toObject();
}

QJsonArray array(const QJsonValue &v, const QString &what)
{
    if (!v.isArray())
        fail(QStringLiteral("%1 is not an array").arg(what));
    return v.toArray();
}

// Rejects a missing key, a non-number, a non-finite value and anything outside [min, max]; for
// example a radius of 0 fails because its minimum is 1.
double number(const QJsonObject &o, const char *key, const QString &what, double min, double max)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        fail(QStringLiteral("%1.%2 is not a number").arg(what, QLatin1String(key)));
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < min || d > max)
        fail(QStringLiteral("%1.%2 is out of range").arg(what, QLatin1String(key)));
    return d;
}

// An empty string fails unless allowEmpty is set; only band item labels set it.
QString text(const QJsonObject &o, const char *key, const QString &what, bool allowEmpty = false)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString() || (!allowEmpty && v.toString().isEmpty()))
        fail(QStringLiteral("%1.%2 is not a text").arg(what, QLatin1String(key)));
    return v.toString();
}

// Any text that QColor::fromString accepts, such as "#ff0000" or a colour name, passes; an empty
// text already fails in text().
QColor color(const QJsonObject &o, const char *key, const QString &what)
{
    const QColor c = QColor::fromString(text(o, key, what));
    if (!c.isValid())
        fail(QStringLiteral("%1.%2 is not a colour").arg(what, QLatin1String(key)));
    return c;
}

// The four ease names a file may use. A key with no "ease" field is linear (see parseTimeline),
// but an unknown name fails.
Ease ease(const QString &name, const QString &what)
{
    if (name == QLatin1String("hold"))
        return Ease::Hold;
    if (name == QLatin1String("linear"))
        return Ease::Linear;
    if (name == QLatin1String("outCubic"))
        return Ease::OutCubic;
    if (name == QLatin1String("inOutSine"))
        return Ease::InOutSine;
    fail(QStringLiteral("%1 has an unknown ease \"%2\"").arg(what, name));
}

Property property(const QString &name, const QString &what)
{
    for (int i = 0; i < kPropertyCount; ++i)
        if (kProperties[i].name == name)
            return Property(i);
    fail(QStringLiteral("%1 names an unknown property \"%2\"").arg(what, name));
}

WheelShape parseWheel(const QJsonObject &o, const QString &what)
{
    WheelShape w;
    w.center = {number(o, "cx", what, 0, kMaxSize), number(o, "cy", what, 0, kMaxSize)};
    w.radius = number(o, "radius", what, 1, kMaxSize);
    // The hub's upper bound is the radius just read, so the hub can never be larger than the
    // wheel.
    w.hubRadius = number(o, "hubRadius", what, 0, w.radius);
    w.rimColor = color(o, "rimColor", what);
    w.labelColor = color(o, "labelColor", what);
    // Read as a double and truncated, so a value of 2.7 gives 2 lights.
    w.lights = int(number(o, "lights", what, 0, kMaxLights));
    // Absent or not a boolean reads as no ball.
    w.ball = o.value(QLatin1String("ball")).toBool(false);
    const QJsonArray pockets = array(o.value(QLatin1String("pockets")), what + QLatin1String(".pockets"));
    // At least two pockets; pocketAt wraps its index modulo the pocket count, which must not be
    // zero.
    if (pockets.size() < 2 || pockets.size() > kMaxPockets)
        fail(QStringLiteral("%1.pockets must hold 2 to %2 pockets").arg(what).arg(kMaxPockets));
    for (int i = 0; i < pockets.size(); ++i) {
        const QString at = QStringLiteral("%1.pockets[%2]").arg(what).arg(i);
        const QJsonObject p = object(pockets[i], at);
        w.pockets.push_back({text(p, "label", at), color(p, "color", at)});
    }
    return w;
}

Band parseBand(const QJsonObject &o, const QString &what)
{
    Band b;
    b.rect = QRectF(number(o, "x", what, 0, kMaxSize), number(o, "y", what, 0, kMaxSize),
                    number(o, "width", what, 1, kMaxSize), number(o, "height", what, 1, kMaxSize));
    b.color = color(o, "color", what);
    const QJsonArray items = array(o.value(QLatin1String("items")), what + QLatin1String(".items"));
    if (items.isEmpty() || items.size() > kMaxPockets)
        fail(QStringLiteral("%1.items must hold 1 to %2 items").arg(what).arg(kMaxPockets));
    static const QStringList kinds{QStringLiteral("blank"), QStringLiteral("text"), QStringLiteral("tree"),
                                   QStringLiteral("dollar"), QStringLiteral("coins")};
    for (int i = 0; i < items.size(); ++i) {
        const QString at = QStringLiteral("%1.items[%2]").arg(what).arg(i);
        const QJsonObject it = object(items[i], at);
        // The label may be empty; name, kind and color may not, and kind must be one of the five
        // listed.
        BandItem item{text(it, "name", at), text(it, "kind", at), text(it, "label", at, true), color(it, "color", at)};
        if (!kinds.contains(item.kind))
            fail(QStringLiteral("%1 has an unknown kind \"%2\"").arg(at, item.kind));
        b.items.push_back(item);
    }
    return b;
}

Timeline parseTimeline(const QJsonObject &o, const QString &what)
{
    Timeline t;
    t.name = text(o, "name", what);
    // A duration of 0 is allowed; every key time of the timeline is then held to 0.
    t.duration = number(o, "duration", what, 0, kMaxDuration);
    const QString loop = text(o, "loop", what);
    if (loop == QLatin1String("oneShot"))
        t.loop = Loop::OneShot;
    else if (loop == QLatin1String("loop"))
        t.loop = Loop::Loop;
    else
        fail(QStringLiteral("%1.loop \"%2\" is neither oneShot nor loop").arg(what, loop));
    const QJsonArray tracks = array(o.value(QLatin1String("tracks")), what + QLatin1String(".tracks"));
    for (int i = 0; i < tracks.size(); ++i) {
        const QString at = QStringLiteral("%1.tracks[%2]").arg(what).arg(i);
        const QJsonObject tr = object(tracks[i], at);
        Track track;
        track.property = property(text(tr, "property", at), at);
        const QJsonArray keys = array(tr.value(QLatin1String("keys")), at + QLatin1String(".keys"));
        // valueAt reads keys.front() and keys.back(), so each track needs at least one key; the
        // cap bounds memory.
        if (keys.isEmpty() || keys.size() > kMaxKeys)
            fail(QStringLiteral("%1.keys must hold 1 to %2 keys").arg(at).arg(kMaxKeys));
        for (int k = 0; k < keys.size(); ++k) {
            const QString kat = QStringLiteral("%1.keys[%2]").arg(at).arg(k);
            const QJsonObject ko = object(keys[k], kat);
            Key key;
            // Key times must lie in [0, duration] of their timeline.
            key.time = number(ko, "t", kat, 0, t.duration);
            key.value = number(ko, "v", kat, -1e6, 1e6);
            key.ease = ko.contains(QLatin1String("ease")) ? ease(text(ko, "ease", kat), kat) : Ease::Linear;
            // Equal times pass (an instant jump); only a step back fails. valueAt relies on this
            // order to find the first key after a time.
            if (!track.keys.empty() && key.time < track.keys.back().time)
                fail(QStringLiteral("%1 goes back in time").arg(kat));
            track.keys.push_back(key);
        }
        t.tracks.push_back(std::move(track));
    }
    return t;
}

ArtboardDesc parseArtboard(const QJsonObject &o, const QString &what)
{
    ArtboardDesc a;
    a.name = text(o, "name", what);
    a.size = QSizeF(number(o, "width", what, 1, kMaxSize), number(o, "height", what, 1, kMaxSize));
    a.background = color(o, "background", what);
    a.wheel = parseWheel(object(o.value(QLatin1String("wheel")), what + QLatin1String(".wheel")),
                         what + QLatin1String(".wheel"));
    if (o.contains(QLatin1String("band")))
        a.band = parseBand(object(o.value(QLatin1String("band")), what + QLatin1String(".band")),
                           what + QLatin1String(".band"));
    const QJsonArray timelines = array(o.value(QLatin1String("timelines")), what + QLatin1String(".timelines"));
    std::set<QString> names;
    for (int i = 0; i < timelines.size(); ++i) {
        const QString at = QStringLiteral("%1.timelines[%2]").arg(what).arg(i);
        Timeline t = parseTimeline(object(timelines[i], at), at);
        // Names must be unique within an artboard, because timeline() returns the first match.
        if (!names.insert(t.name).second)
            fail(QStringLiteral("%1: timeline \"%2\" appears twice").arg(what, t.name));
        a.timelines.push_back(std::move(t));
    }
    return a;
}

// Maps progress x in [0, 1] through a segment to the share of the value change applied. Hold gives
// 0, so the value stays at the segment's first key until the next key is reached. For example,
// OutCubic at 0.5 gives 0.875 and InOutSine at 0.5 gives 0.5.
double eased(Ease e, double x)
{
    switch (e) {
    case Ease::Hold:
        return 0.0;
    case Ease::Linear:
        return x;
    case Ease::OutCubic:
        return 1.0 - std::pow(1.0 - x, 3.0);
    case Ease::InOutSine:
        return 0.5 - 0.5 * std::cos(M_PI * x);
    }
    return x;
}

} // namespace

QLatin1StringView propertyName(Property p)
{
    return kProperties[int(p)].name;
}

double propertyDefault(Property p)
{
    return kProperties[int(p)].base;
}

bool isStepped(Property p)
{
    return kProperties[int(p)].stepped;
}

// Each property at its table base; for example ball.radius is 0.9 and lights.opacity is 1.
Pose defaultPose()
{
    Pose pose;
    for (int i = 0; i < kPropertyCount; ++i)
        pose[i] = kProperties[i].base;
    return pose;
}

// Needs at least one key, which parsing ensures. A time at or before the first key gives its
// value, and past the last key gives the last value. Otherwise the first key strictly later than
// the time ends the segment, eased by the start key's ease. For example, keys (0, 0, linear) and
// (2, 10) at time 1 give x = 0.5 and a value of 5.
double Track::valueAt(double time) const
{
    if (time <= keys.front().time)
        return keys.front().value;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const Key &a = keys[i];
        const Key &b = keys[i + 1];
        if (time < b.time) {
            const double span = b.time - a.time;
            const double x = span > 0 ? (time - a.time) / span : 1.0;
            return a.value + (b.value - a.value) * eased(a.ease, x);
        }
    }
    return keys.back().value;
}

// Rotation becomes a count of pocket steps, negated and rounded to the nearest, then wrapped into
// [0, n). The double modulo makes negatives wrap: k = -1 with 10 pockets gives 9.
int WheelShape::pocketAt(double rotation) const
{
    const int n = int(pockets.size());
    const int k = int(std::lround(-rotation / pocketAngle()));
    return ((k % n) + n) % n;
}

// Turns back index pocket angles from 360. fmod keeps the sign of its first argument, so once
// index times the angle passes 360 the result is negative and 360 is added back; index 0 gives 0,
// not 360.
double WheelShape::restingRotation(int index) const
{
    const double r = std::fmod(360.0 - index * pocketAngle(), 360.0);
    return r < 0 ? r + 360.0 : r;
}

// Returns nullptr for an unknown name; names are unique within an artboard, as parsing checks.
const Timeline *ArtboardDesc::timeline(const QString &name) const
{
    for (const Timeline &t : timelines)
        if (t.name == name)
            return &t;
    return nullptr;
}

AnimationFile AnimationFile::parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("not valid JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject())
        fail(QStringLiteral("the document is not an object"));
    const QJsonObject root = doc.object();
    // Format and version are checked before any artboard, so a file of another kind fails on that
    // rather than on a field deep inside it.
    if (root.value(QLatin1String("format")).toString() != kFormat)
        fail(QStringLiteral("not a %1 document").arg(kFormat));
    // toInt(-1) makes a missing or non-integer version fail the comparison.
    if (root.value(QLatin1String("version")).toInt(-1) != kVersion)
        fail(QStringLiteral("unsupported version %1").arg(root.value(QLatin1String("version")).toVariant().toString()));

    AnimationFile file;
    const QJsonArray boards = array(root.value(QLatin1String("artboards")), QStringLiteral("artboards"));
    if (boards.isEmpty())
        fail(QStringLiteral("the file has no artboard"));
    for (int i = 0; i < boards.size(); ++i) {
        const QString at = QStringLiteral("artboards[%1]").arg(i);
        file.artboards.push_back(parseArtboard(object(boards[i], at), at));
    }
    const QString main = root.value(QLatin1String("mainArtboard")).toString();
    // -1 marks not found. The loop does not stop at a match, so if artboards share the name the
    // last one is chosen.
    file.mainArtboard = -1;
    for (size_t i = 0; i < file.artboards.size(); ++i)
        if (file.artboards[i].name == main)
            file.mainArtboard = int(i);
    if (file.mainArtboard < 0)
        fail(QStringLiteral("mainArtboard \"%1\" is not an artboard of the file").arg(main));
    return file;
}

AnimationFile AnimationFile::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    // A parse error is thrown again with the path in front; other exceptions pass through
    // unchanged.
    try {
        return parse(f.readAll());
    } catch (const AnimationFileError &e) {
        fail(QStringLiteral("%1: %2").arg(path, e.message()));
    }
}

} // namespace tarvo::anim
