#pragma once

// How every screen produces its frames. A terminal sits on one screen for hours, so a screen
// must cost almost nothing while little moves. Five rules, one tool each:
//
// 1. Static layers are pictures, not paint code run per frame. Backgrounds, cards, panels and
//    table pictures are painted once into a LayerCache at the widget's size and device pixel
//    ratio; paintEvent blits the parts of the cache under the event's region (blitRegion, or
//    LayerCache::draw). Call invalidate() when their content changes; size changes redraw them.
//
// 2. What moves repaints only where it was and where it is. Keep a MovingRect per moving
//    element and call moveTo(host, newRect) per frame: it updates the old and the new
//    rectangle. Never update() a whole page for a small mover.
//
// 3. One clock per animated thing, views only draw. A FrameClock gives wall time since start
//    and ticks at its frame rate: FrameClock::kAmbientFps (30) for slow ambient motion (glows,
//    a travelling logo, an idle wheel), kMotionFps (60) where fast motion needs it. On tick()
//    the owner computes the phase from elapsedMs() and moves its MovingRects. An animation
//    player's artboard has exactly one clock, ArtboardClock::of(artboard)
//    (services/animation/ui/artboardclock.h), however many views show it.
//
// 4. Fades blend a cached layer. A group that fades (a top bar, a grid of cards) is painted
//    into a LayerCache at full opacity and drawn with LayerCache::draw(..., opacity). No
//    QGraphicsEffect, no painter opacity on each piece, no full-window opacity pass per frame.
//
// 5. Nothing is painted that cannot be seen. A clock ticks only while one of its watched
//    widgets is showing (visible, window not minimised or unexposed, not covered by another
//    page); only painting stops, elapsedMs() keeps wall time, so a spin that was covered is
//    where it should be when it shows again.
//
// Tests and screenshots fix the phase with FrameClock::freezeAt(ms). Opaque pages set
// Qt::WA_OpaquePaintEvent so Qt paints nothing beneath them.

#include "widgets/frameclock.h"
#include "widgets/layercache.h"
#include "widgets/movingrect.h"
