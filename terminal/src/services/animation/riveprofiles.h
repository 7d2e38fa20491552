/*
 * Builds the exact timeline names each game's player registers. Spin timelines read "Timeline N",
 * wheel rest timelines repeat the digit, and roulette flash timelines put "flash" before or after
 * the number depending on the game. Each `RiveProfile` specialisation supplies the artboard
 * choice, pocket order, timelines and band timelines. An empty band list tells the player to build
 * no result band layer.
 */
#pragma once

// The four games' animation files as the players use them: file, artboard and timeline names.
// Header-only: the asset generator builds the files from the same names.

#include "core/games.h"

#include <QString>
#include <QStringList>

namespace tarvo::anim {

// spinName("7") gives "Timeline 7"; spinName("00") gives "Timeline 00".
inline QString spinName(const QString &number)
{
    return QStringLiteral("Timeline ") + number;
}

// The wheel games' rest timeline of a digit: the digit written twice ("Timeline 77").
inline QString restName(int digit)
{
    // Meant for digits 0 to 9: 0 gives "Timeline 00", while 12 would give "Timeline 1212".
    return QStringLiteral("Timeline ") + QString::number(digit).repeated(2);
}

// Texts "0" through `last` inclusive: 9 gives ten entries, and a negative value gives none.
inline QStringList numberTexts(int last)
{
    QStringList out;
    for (int i = 0; i <= last; ++i)
        out << QString::number(i);
    return out;
}

// One shared instance built on first use; the player compares layer keys against it to spare idle
// controllers from detaching.
inline const QString &idleName()
{
    static const QString name = QStringLiteral("Idle");
    return name;
}

// Declared only, so using a game without a specialisation below fails to compile.
template <class G>
struct RiveProfile;

// Game1 and Game2 share the wheel timelines and differ in the band's spellings.
inline QStringList wheelGameTimelines()
{
    QStringList out;
    // Ten spin names "Timeline 0" to "Timeline 9", then ten rest names "Timeline 00" to "Timeline
    // 99". That makes twenty, and none repeat because spin texts have one digit and rest texts
    // two.
    for (const QString &n : numberTexts(9))
        out << spinName(n);
    for (int d = 0; d <= 9; ++d)
        out << restName(d);
    return out;
}

template <>
struct RiveProfile<Game1> {
    using Game = Game1;
    // The player takes the file's main artboard rather than its first.
    static constexpr bool mainArtboard = true;
    static QStringList pockets() { return numberTexts(9); }
    static QStringList timelines() { return wheelGameTimelines(); }
    static QStringList bandTimelines()
    {
        // ControllerMap matches names exactly, so "2x" here and "2X" in Game2 name different
        // timelines.
        return {QStringLiteral("slider"), QStringLiteral("2x"), QStringLiteral("3x"), QStringLiteral("4x"),
                QStringLiteral("tree"), QStringLiteral("dollar"), QStringLiteral("coins")};
    }
};

template <>
struct RiveProfile<Game2> {
    using Game = Game2;
    static constexpr bool mainArtboard = false;
    static QStringList pockets() { return numberTexts(9); }
    static QStringList timelines() { return wheelGameTimelines(); }
    static QStringList bandTimelines()
    {
        return {QStringLiteral("slider"), QStringLiteral("2X"), QStringLiteral("3X"), QStringLiteral("4x"),
                QStringLiteral("TREE"), QStringLiteral("DOLLAR"), QStringLiteral("coins")};
    }
};

template <>
struct RiveProfile<Game3> {
    using Game = Game3;
    static constexpr bool mainArtboard = false;
    static QString flashName(const QString &number) { return QStringLiteral("flash ") + number; }
    // The single-zero wheel, clockwise from zero.
    static QStringList pockets()
    {
        QStringList out;
        // Thirty-seven pockets: zero and each of 1 to 36 once.
        for (int n : {0, 32, 15, 19, 4, 21, 2, 25, 17, 34, 6, 27, 13, 36, 11, 30, 8, 23, 10,
                      5, 24, 16, 33, 1, 20, 14, 31, 9, 22, 18, 29, 7, 28, 12, 35, 3, 26})
            out << QString::number(n);
        return out;
    }
    static QStringList numbers() { return numberTexts(36); }
    static QStringList timelines()
    {
        QStringList out;
        for (const QString &n : numbers())
            out << spinName(n);
        // The 37 spin names come first, then 37 flash names such as "flash 7", 74 in all.
        for (const QString &n : numbers())
            out << flashName(n);
        return out;
    }
    static QStringList bandTimelines() { return {}; }
};

template <>
struct RiveProfile<Game4> {
    using Game = Game4;
    static constexpr bool mainArtboard = false;
    // The reverse word order of Game3: "7 flash" here, "flash 7" there.
    static QString flashName(const QString &number) { return number + QStringLiteral(" flash"); }
    // The double-zero wheel, clockwise from zero.
    static QStringList pockets()
    {
        // Thirty-eight pockets, with "00" kept as text since it is no integer.
        static const char *const order[] = {"0",  "28", "9",  "26", "30", "11", "7",  "20", "32", "17",
                                            "5",  "22", "34", "15", "3",  "24", "36", "13", "1",  "00",
                                            "27", "10", "25", "29", "12", "8",  "19", "31", "18", "6",
                                            "21", "33", "16", "4",  "23", "35", "14", "2"};
        QStringList out;
        for (const char *n : order)
            out << QLatin1String(n);
        return out;
    }
    static QStringList numbers() { return numberTexts(36) << QStringLiteral("00"); }
    static QStringList timelines()
    {
        QStringList out;
        for (const QString &n : numberTexts(36))
            out << spinName(n);
        for (const QString &n : numberTexts(36))
            out << flashName(n);
        // Both "00" names go last, after the numbered ones, giving 76 names.
        out << spinName(QStringLiteral("00")) << flashName(QStringLiteral("00"));
        return out;
    }
    static QStringList bandTimelines() { return {}; }
};

} // namespace tarvo::anim
