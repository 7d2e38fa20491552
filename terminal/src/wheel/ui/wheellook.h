#pragma once

#include "core/games.h"

#include <QColor>
#include <QString>

namespace tarvo {

// How the two wheel screens differ on screen. Fractions are of the window width W or height H;
// plain numbers are logical pixels.
struct WheelLook {
    int gameId = 1;
    QString folder;     // "assets/game1/"
    QString background; // picture name in the folder

    // Wheel view: the artboard box and the logo over its lower part.
    double wheelLeftW = -1; // negative: centred
    double wheelTopW = 0.05; // top as a fraction of W (Game1) …
    double wheelTopH = 0;   // … or of H (Game2)
    double wheelSize = 0.65;
    bool wheelLogo = true;
    bool wheelProgress = true;

    double topPanelH = 0.11;
    bool fixedTopPanel = false; // Game2: pictures 0.14 W × 0.13 H, Info and Close 30 × 30 design units

    // Countdown: left/bottom (Game1) or right/top (Game2).
    bool countdownFromRight = false;
    double countdownX = 0.18;
    double countdownY = 0.34;

    double chipsTopH = 0.18;
    double jokerW = 0.028;
    double jokerH = 0.022; // of W
    bool takeGapOfH = false; // Game1: 10 px, Game2: 0.013 H
    double stakeTextOfU = 0.2333;

    QColor panelText;  // top panel, counts, results
    QColor amountText; // stakes and the bet total

    bool tarvoWidget = false;

    QString asset(const QString &name) const { return folder + name; }
};

template <WheelGame G>
WheelLook wheelLook();

template <>
inline WheelLook wheelLook<Game1>()
{
    WheelLook look;
    look.gameId = Game1::id;
    look.folder = QString(Game1::assetFolder);
    look.background = QStringLiteral("bg.png");
    look.panelText = QColor(0xFF, 0xD5, 0x3D);
    look.amountText = look.panelText;
    return look;
}

template <>
inline WheelLook wheelLook<Game2>()
{
    WheelLook look;
    look.gameId = Game2::id;
    look.folder = QString(Game2::assetFolder);
    look.background = QStringLiteral("BG.png");
    look.wheelLeftW = 0.103;
    look.wheelTopW = 0;
    look.wheelTopH = 0.11;
    look.wheelSize = 0.7;
    look.wheelLogo = false;
    look.wheelProgress = false;
    look.topPanelH = 0.13;
    look.fixedTopPanel = true;
    look.countdownFromRight = true;
    look.countdownX = 0.32;
    look.countdownY = 0.16;
    look.chipsTopH = 0.16;
    look.jokerW = 0.023;
    look.jokerH = 0.017;
    look.takeGapOfH = true;
    look.stakeTextOfU = 0.2;
    look.panelText = Qt::white;
    look.amountText = Qt::black;
    look.tarvoWidget = true;
    return look;
}

} // namespace tarvo
