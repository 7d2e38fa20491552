/*
 * Builds the animation files as JSON documents with the same keys and ease names the parser reads:
 * one artboard per game, with a wheel, its pockets, an optional result band and named timelines.
 * animationDocument picks the wheel-game or roulette layout at compile time and passes it the
 * game's ArtboardLook. Both layouts take their pocket labels from RiveProfile<G>. Both add an idle
 * timeline, then one spin per result that ends a whole number of turns past restingRotation, then
 * the timelines that show the result. The small helpers key, track, hold and timeline assemble the
 * JSON objects for those timelines.
 */
#pragma once

// Builds the four games' animation files. Header-only and Qt Core only, so that the asset
// generator writes exactly what the players read.

#include "services/animation/riveprofiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <set>

namespace tarvo::anim::build {

inline constexpr double kWheelSpinSeconds = 5.0;    // the wheel games switch the band at 6 s
inline constexpr double kRouletteSpinSeconds = 5.5;
inline constexpr double kBallDropSeconds = 5.0;
inline constexpr double kBallTrack = 0.9;           // fraction of the wheel radius
// Ball radius, as a fraction of the wheel radius, once the ball sits in a pocket. The spin eases
// it from kBallTrack down to this value, and the flash timelines hold it here.
inline constexpr double kBallPocket = 0.765;

// One keyframe: `t` in seconds and `v` in the property's units. `ease` must be one of the names
// the file format accepts; the builder uses "hold", "linear", "outCubic" and "inOutSine".
inline QJsonObject key(double t, double v, const char *ease = "linear")
{
    return {{QStringLiteral("t"), t}, {QStringLiteral("v"), v}, {QStringLiteral("ease"), QLatin1String(ease)}};
}

inline QJsonObject track(const char *property, QJsonArray keys)
{
    return {{QStringLiteral("property"), QLatin1String(property)}, {QStringLiteral("keys"), keys}};
}

// A track with a single key at time 0, which pins the property to `v` for as long as its timeline
// is attached.
inline QJsonObject hold(const char *property, double v)
{
    return track(property, {key(0, v, "hold")});
}

// The boolean becomes the file's "loop" or "oneShot" string.
inline QJsonObject timeline(const QString &name, double duration, bool loop, QJsonArray tracks)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("duration"), duration},
            {QStringLiteral("loop"), loop ? QStringLiteral("loop") : QStringLiteral("oneShot")},
            {QStringLiteral("tracks"), tracks}};
}

// The rotation in [0, 360) that puts pocket `index` of `count` under the pointer.
inline double restingRotation(int index, int count)
{
    // Example with 10 pockets: index 0 gives fmod(360, 360) = 0, and index 3 gives 360 - 108 =
    // 252. The correction on the next line only matters when index * 360 / count passes 360.
    const double r = std::fmod(360.0 - index * 360.0 / count, 360.0);
    return r < 0 ? r + 360.0 : r;
}

// The lamps fade in over 0.8 s and then stay lit, because the timeline is one-shot. With a band,
// it also pins offset 0 (the blank item centred) and scale 1.
inline QJsonObject idleTimeline(bool band)
{
    QJsonArray tracks{track("lights.opacity", {key(0, 0, "inOutSine"), key(0.8, 1)})};
    if (band)
        tracks << hold("band.offset", 0) << hold("band.scale", 1);
    return timeline(idleName(), 0.8, false, tracks);
}

// Colours are hex strings. Pockets with an even index use `a` and odd ones use `b`. The band
// geometry is in artboard pixels and keeps these defaults unless the palette lists all eight
// values.
struct Palette {
    const char *background;
    const char *rim;
    const char *a; // alternating pocket colours of the wheel games
    const char *b;
    // The result band: under the wheel, or (Game2, whose screen lays its logo over the wheel's
    // foot) across the hub, one item wide so that no neighbour shows cut.
    int bandX = 200, bandY = 1040, bandWidth = 600, bandHeight = 150;
};

// Pockets "0" and "00" get one colour, labels whose integer value is in `reds` get a second, and
// every other label gets a third. A label that QString::toInt cannot read gives 0, which is not in
// the set.
inline QString rouletteColour(const QString &label)
{
    static const std::set<int> reds{1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
    if (label == QLatin1String("0") || label == QLatin1String("00"))
        return QStringLiteral("#1b7a36");
    return reds.count(label.toInt()) ? QStringLiteral("#c62828") : QStringLiteral("#141414");
}

// Labels and colours are paired by index, so `colours` needs at least as many entries as `labels`.
// The hub is 14% of the radius, and the rim colour, label colour and 24 lamps are the same for
// every game.
inline QJsonObject wheelObject(const QStringList &labels, const QStringList &colours, double cx, double cy,
                               double radius, bool ball)
{
    QJsonArray pockets;
    for (int i = 0; i < labels.size(); ++i)
        pockets << QJsonObject{{QStringLiteral("label"), labels[i]}, {QStringLiteral("color"), colours[i]}};
    return {{QStringLiteral("cx"), cx},
            {QStringLiteral("cy"), cy},
            {QStringLiteral("radius"), radius},
            {QStringLiteral("hubRadius"), radius * 0.14},
            {QStringLiteral("rimColor"), QStringLiteral("#c9a227")},
            {QStringLiteral("labelColor"), QStringLiteral("#ffffff")},
            {QStringLiteral("lights"), 24},
            {QStringLiteral("ball"), ball},
            {QStringLiteral("pockets"), pockets}};
}

// Game1 and Game2: ten numbers and the result band under the wheel.
template <class G>
QJsonDocument wheelGameDocument(const Palette &palette)
{
    using P = RiveProfile<G>;
    // Pocket order is the order on the wheel, clockwise from the pointer at rotation 0.
    const QStringList labels = P::pockets();
    QStringList colours;
    for (int i = 0; i < labels.size(); ++i)
        colours << QLatin1String(i % 2 ? palette.b : palette.a);

    // Band strip: a blank item for the idle band, then one item per x-value name.
    const QStringList bandNames = P::bandTimelines().mid(1); // without "slider"
    // The blank item sits at index 0, so band offset 0 shows it and the band name at bandNames[i]
    // sits at offset i + 1.
    QJsonArray items{QJsonObject{{QStringLiteral("name"), QStringLiteral("blank")},
                                 {QStringLiteral("kind"), QStringLiteral("blank")},
                                 {QStringLiteral("label"), QString()},
                                 {QStringLiteral("color"), QStringLiteral("#ffd54f")}}};
    for (const QString &name : bandNames) {
        const QString lower = name.toLower();
        // A name ending in 'x' or 'X' becomes a text item that shows the name itself. Any other
        // name becomes its own kind in lower case: the renderer draws "tree", "dollar" and "coins"
        // as figures, and any other kind as the blank dots.
        const bool text = lower.endsWith(QLatin1Char('x'));
        const QString colour = lower == QLatin1String("tree")     ? QStringLiteral("#43a047")
                               : lower == QLatin1String("dollar") ? QStringLiteral("#2e7d32")
                               : lower == QLatin1String("coins")  ? QStringLiteral("#ffc107")
                                                                  : QStringLiteral("#ffd54f");
        items << QJsonObject{{QStringLiteral("name"), name},
                             {QStringLiteral("kind"), text ? QStringLiteral("text") : lower},
                             {QStringLiteral("label"), text ? name : QString()},
                             {QStringLiteral("color"), colour}};
    }

    // Timeline order in the array: idle, one spin per pocket, ten rests, slider, then one per band
    // name.
    QJsonArray timelines{idleTimeline(true)};
    for (int i = 0; i < labels.size(); ++i) {
        // Eight full turns plus the resting angle. Pocket 3 of 10 gives 2880 + 252 = 3132 degrees,
        // reached from 0 with outCubic over kWheelSpinSeconds.
        const double end = 8 * 360.0 + restingRotation(i, int(labels.size()));
        timelines << timeline(spinName(labels[i]), kWheelSpinSeconds, false,
                              {track("wheel.rotation", {key(0, 0, "outCubic"), key(kWheelSpinSeconds, end)})});
    }
    // Zero-length rests pin the wheel with pocket "d" under the pointer. The pocket is found by
    // its label, so the order of the labels does not matter.
    for (int d = 0; d <= 9; ++d)
        timelines << timeline(restName(d), 0, false,
                              {hold("wheel.rotation", restingRotation(int(labels.indexOf(QString::number(d))),
                                                                      int(labels.size())))});
    // The slider loops the offset from 0 up to the item count. The band wraps modulo that count,
    // so the end of the loop shows item 0 again and the restart does not jump. With 4 items, each
    // item passes in 0.3 s.
    timelines << timeline(QStringLiteral("slider"), 1.2, true,
                          {track("band.offset", {key(0, 0), key(1.2, double(items.size()))}), hold("band.scale", 1)});
    // Each band result slides in from two items earlier to its own index while it grows from 0.7
    // to full scale. For i = 0 the offset runs from -1 to 1, and -1 wraps round to the last item.
    for (int i = 0; i < bandNames.size(); ++i) {
        const double at = i + 1;
        timelines << timeline(bandNames[i], 0.7, false,
                              {track("band.offset", {key(0, at - 2, "outCubic"), key(0.7, at)}),
                               track("band.scale", {key(0, 0.7, "outCubic"), key(0.7, 1)})});
    }

    // The wheel artboard is 1000 by 1250, with the wheel centred at (500, 520), radius 420 and no
    // ball.
    const QJsonObject artboard{
        {QStringLiteral("name"), QStringLiteral("Wheel")},
        {QStringLiteral("width"), 1000},
        {QStringLiteral("height"), 1250},
        {QStringLiteral("background"), QLatin1String(palette.background)},
        {QStringLiteral("wheel"), wheelObject(labels, colours, 500, 520, 420, false)},
        {QStringLiteral("band"), QJsonObject{{QStringLiteral("x"), palette.bandX},
                                             {QStringLiteral("y"), palette.bandY},
                                             {QStringLiteral("width"), palette.bandWidth},
                                             {QStringLiteral("height"), palette.bandHeight},
                                             {QStringLiteral("color"), QStringLiteral("#2b1055")},
                                             {QStringLiteral("items"), items}}},
        {QStringLiteral("timelines"), timelines}};
    // The format string and version 1 match AnimationFile::kFormat and kVersion. mainArtboard
    // names the single artboard.
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("tarvo-animation")},
                                     {QStringLiteral("version"), 1},
                                     {QStringLiteral("mainArtboard"), QStringLiteral("Wheel")},
                                     {QStringLiteral("artboards"), QJsonArray{artboard}}});
}

// Game3 and Game4: the casino wheel with its ball.
template <class G>
QJsonDocument rouletteDocument(const char *background)
{
    using P = RiveProfile<G>;
    const QStringList labels = P::pockets();
    QStringList colours;
    for (const QString &l : labels)
        colours << rouletteColour(l);
    // n counts the pockets; restingRotation divides by it.
    const int n = int(labels.size());

    // No band on the roulette artboard, so idle only fades in the lamps.
    QJsonArray timelines{idleTimeline(false)};
    // The ball is shown still at the pointer's angle, at the given fraction of the radius.
    const auto ballAt = [](double radius) {
        return QJsonArray{hold("ball.opacity", 1), hold("ball.angle", 0), hold("ball.radius", radius)};
    };
    // Results come from P::numbers(), whose order can differ from the wheel's, so each result's
    // pocket index is looked up by label.
    for (const QString &number : P::numbers()) {
        const int i = int(labels.indexOf(number));
        // Six turns plus the resting angle over 5.5 s. The ball runs 9 turns anticlockwise, to
        // -3240 degrees (a multiple of 360), by 5 s, so it ends under the pointer, where the wheel
        // brings pocket i. It stays on the track radius until 3.6 s, then sinks to the pocket
        // radius by 5 s.
        const double end = 6 * 360.0 + restingRotation(i, n);
        timelines << timeline(spinName(number), kRouletteSpinSeconds, false,
                              {track("wheel.rotation", {key(0, 0, "outCubic"), key(kRouletteSpinSeconds, end)}),
                               hold("ball.opacity", 1),
                               track("ball.angle", {key(0, 0, "outCubic"), key(kBallDropSeconds, -9 * 360.0)}),
                               track("ball.radius", {key(0, kBallTrack, "hold"), key(3.6, kBallTrack, "inOutSine"),
                                                     key(kBallDropSeconds, kBallPocket)})});
        // The flash holds the ball in the pocket, the wheel at rest and pocket i highlighted. Its
        // glow pulses 0, 1, 0.25, 1, 0.25, 1 at quarter-second steps and ends lit at 1.25 s.
        QJsonArray flash = ballAt(kBallPocket);
        flash << hold("wheel.rotation", restingRotation(i, n)) << hold("wheel.highlight", i)
              << track("highlight.opacity", {key(0, 0, "inOutSine"), key(0.25, 1, "inOutSine"),
                                             key(0.5, 0.25, "inOutSine"), key(0.75, 1, "inOutSine"),
                                             key(1.0, 0.25, "inOutSine"), key(1.25, 1)});
        timelines << timeline(P::flashName(number), 1.25, false, flash);
    }

    // The roulette artboard is 1000 by 1000, with the wheel centred at radius 440 with its ball.
    // It writes no "band" object.
    const QJsonObject artboard{{QStringLiteral("name"), QStringLiteral("Roulette")},
                               {QStringLiteral("width"), 1000},
                               {QStringLiteral("height"), 1000},
                               {QStringLiteral("background"), QLatin1String(background)},
                               {QStringLiteral("wheel"), wheelObject(labels, colours, 500, 500, 440, true)},
                               {QStringLiteral("timelines"), timelines}};
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("tarvo-animation")},
                                     {QStringLiteral("version"), 1},
                                     {QStringLiteral("mainArtboard"), QStringLiteral("Roulette")},
                                     {QStringLiteral("artboards"), QJsonArray{artboard}}});
}

// How each game's artboard looks.
template <class G>
struct ArtboardLook;
// The wheel games' artboards are transparent: their screens' background shows around the wheel.
template <>
struct ArtboardLook<Game1> {
    static Palette palette() { return {"#00000000", "#c9a227", "#c62828", "#1b1b1b"}; }
};
template <>
struct ArtboardLook<Game2> {
    // Game2's band is centred on the wheel: x 350 + 300 / 2 = 500 and y 445 + 150 / 2 = 520, the
    // wheel's cx and cy.
    static Palette palette() { return {"#00000000", "#c9a227", "#1565c0", "#6a1b9a", 350, 445, 300, 150}; }
};
template <>
struct ArtboardLook<Game3> {
    // Transparent: the roulette screens show through around the wheel.
    static constexpr const char *background = "#00000000";
};
template <>
struct ArtboardLook<Game4> {
    static constexpr const char *background = "#00000000";
};

template <class G>
QJsonDocument animationDocument()
{
    // The branch not taken is never instantiated, so a wheel game's ArtboardLook needs only
    // palette() and a roulette game's needs only background.
    if constexpr (WheelGame<G>)
        return wheelGameDocument<G>(ArtboardLook<G>::palette());
    else
        return rouletteDocument<G>(ArtboardLook<G>::background);
}

} // namespace tarvo::anim::build
