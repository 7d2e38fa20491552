#pragma once

// Where everything lies on a roulette table, in the units of the table box (W × H). Header-only
// and free of widgets: the table's bet spots and the asset generator's printed pictures are both
// placed from here, so the printed layout lies exactly under the spots.

#include "roulette/roulettetraits.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tarvo::tablelayout {

enum class Zeros { Single, Double }; // Game3: 0; Game4: 0 and 00


// The number grid, rows top to bottom, each left to right.
inline constexpr int kGrid[3][12] = {
    {3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36},
    {2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 32, 35},
    {1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34},
};

inline constexpr std::array<int, 18> kRedNumbers{1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};

inline bool isRed(int n)
{
    return std::find(kRedNumbers.begin(), kRedNumbers.end(), n) != kRedNumbers.end();
}

// The outside bets in the order of their spots; a dozen's group id is index + 1, an even-money
// group id index + 11.
inline constexpr std::array<const char *, 3> kDozenLabels{"1ST 12", "2ND 12", "3RD 12"};
inline constexpr std::array<const char *, 6> kEvenMoneyLabels{"1-18", "EVEN", "RED", "BLACK", "ODD", "19-36"};
inline constexpr int kFirstColumnGroup = 101; // grid row 0; rows 1 and 2 follow

inline std::vector<int> numbersForRowAIndex(int i)
{
    std::vector<int> out;
    if (i < 0 || i > 2)
        return out;
    for (int n = 12 * i + 1; n <= 12 * i + 12; ++n)
        out.push_back(n);
    return out;
}

inline std::vector<int> numbersForRowBIndex(int i)
{
    std::vector<int> out;
    auto add = [&](int from, int to, int step) {
        for (int n = from; n <= to; n += step)
            out.push_back(n);
    };
    switch (i) {
    case 0: add(1, 18, 1); break;
    case 1: add(2, 36, 2); break;
    case 2: out.assign(kRedNumbers.begin(), kRedNumbers.end()); break;
    case 3:
        for (int n = 1; n <= 36; ++n) {
            if (!isRed(n))
                out.push_back(n);
        }
        break;
    case 4: add(1, 35, 2); break;
    case 5: add(19, 36, 1); break;
    default: break;
    }
    return out;
}

struct GridPos {
    int row;
    int col;
};

inline std::optional<GridPos> gridPos(int n)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 12; ++c) {
            if (kGrid[r][c] == n)
                return GridPos{r, c};
        }
    }
    return std::nullopt;
}

// The units every place is measured in.
struct Units {
    explicit Units(QSizeF box)
        : W(box.width()), H(box.height()), cw(0.875 * W / 12), ch(0.7 * H / 3), x0(0.055 * W), A(cw / 2)
    {
    }
    double W, H;
    double cw; // width of a number cell
    double ch; // height of a number cell
    double x0; // left edge of the number grid
    double A;  // half a cell width
};

// The zero-line records of Game3 (split or trio at yMul row heights on the grid's left edge).
struct ZeroLineRecord {
    std::array<int, 3> nums;
    int count;
    int key;
    double yMul;
    bool isSplit;
};
inline constexpr std::array<ZeroLineRecord, 5> kZeroLine{{
    {{0, 3, 0}, 2, 1003, 0.5, true},
    {{0, 2, 3}, 3, 3000203, 1.0, false},
    {{0, 2, 0}, 2, 1002, 1.5, true},
    {{0, 1, 2}, 3, 3000102, 2.0, false},
    {{0, 1, 0}, 2, 1001, 2.5, true},
}};

// The zero-line groups of Game4; x: 0 centred in the zero column, 1 centred on the grid's left edge.
struct ZeroLineGroup {
    int id;
    std::array<int, 3> numbers;
    int count;
    int x;
    double y; // centre, in row heights
};
inline constexpr std::array<ZeroLineGroup, 8> kZeroLineGroups{{
    {2001, {0, kDoubleZero, 0}, 2, 0, 1.45},
    {2002, {0, 3, 0}, 2, 1, 0.5},
    {2003, {0, 2, 3}, 3, 1, 1.0},
    {2004, {0, 2, 0}, 2, 1, 1.25},
    {2008, {0, 2, kDoubleZero}, 3, 1, 1.5},
    {2005, {kDoubleZero, 2, 0}, 2, 1, 1.75},
    {2006, {kDoubleZero, 1, 2}, 3, 1, 2.0},
    {2007, {kDoubleZero, 1, 0}, 2, 1, 2.5},
}};

enum class SpotKind { Straight, Zero, Column, Dozen, EvenMoney, RowSplit, ColumnSplit, Quad, Street, ZeroLine };

// One bet spot: what it covers and where it lies.
struct SpotPlace {
    SpotKind kind = SpotKind::Straight;
    std::vector<int> numbers; // covered numbers, in their fixed order
    int groupId = 0;          // columns, dozens, even-money, Game4 zero line
    int recordKey = 0;        // Game3 zero line: the record's key
    bool isSplit = false;     // Game3 zero line: a split (else a trio)
    int index = 0;            // row of a column or row split, index of a dozen or even-money spot
    QRectF rect;
    QString text; // the zero cells' "0" and "00"
};

inline QRectF numberCell(const Units &u, int row, int col)
{
    return {u.x0 + col * u.cw - 1, row == 2 ? 2 * u.ch - 1 : row * u.ch, u.cw, u.ch};
}

// The zero cells sit in the zero column left of the grid. The width the formula gives them
// (0.96 row heights) reaches into the cells of 1, 2 and 3 on a wide table; they end at the
// grid's left edge so that a touch on a printed number never stakes on a zero.
inline QRectF zeroCell(const Units &u, double top)
{
    const double left = std::max(0.0, 0.45 * u.x0 - 0.4 * u.ch);
    const double right = std::min(0.45 * u.x0 - 0.4 * u.ch + 0.96 * u.ch, u.x0 - 1);
    return {left, top, right - left, 0.8 * u.ch};
}

inline double zeroCellTop(Zeros zeros, bool doubleZero, const Units &u)
{
    if (zeros == Zeros::Single)
        return u.ch;
    return doubleZero ? 1.8 * u.ch : 0.3 * u.ch;
}

inline QRectF columnSpot(const Units &u, int row)
{
    return {0.93 * u.W + 0.04 * u.cw, row * u.ch, 0.9 * u.cw, u.ch};
}

inline double sideMargin(const Units &u) { return 0.75 * u.cw; }
inline double bottomBlockTop(const Units &u) { return 0.67 * u.H; }
inline double dozenTop(const Units &u) { return bottomBlockTop(u) + 0.096 * u.ch; }
inline double evenMoneyTop(const Units &u) { return dozenTop(u) + 0.5 * u.ch + 0.08 * u.ch + 0.02 * u.ch + 0.072 * u.ch; }

inline QRectF dozenSpot(const Units &u, int i)
{
    const double w = (u.W - 2 * sideMargin(u)) / 3;
    return {sideMargin(u) + i * w, dozenTop(u), w, 0.5 * u.ch};
}

inline QRectF evenMoneySpot(const Units &u, int i)
{
    const double w = (u.W - 2 * sideMargin(u)) / 6;
    return {sideMargin(u) + i * w, evenMoneyTop(u), w, 0.5 * u.ch};
}

// The top-left grid position over a set of numbers; none unless every number is on the grid.
inline std::optional<GridPos> corner(const std::vector<int> &numbers)
{
    GridPos out{3, 12};
    for (int n : numbers) {
        const auto p = gridPos(n);
        if (!p)
            return std::nullopt;
        out.row = std::min(out.row, p->row);
        out.col = std::min(out.col, p->col);
    }
    return out;
}

// Every bet spot of a table, in stacking order: a later spot lies over an earlier one.
inline std::vector<SpotPlace> spots(Zeros zeros, QSizeF box)
{
    const Units u(box);
    const double A = u.A;
    std::vector<SpotPlace> out;

    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 12; ++c)
            out.push_back({SpotKind::Straight, {kGrid[r][c]}, 0, 0, false, r, numberCell(u, r, c), {}});
    }
    if (zeros == Zeros::Double)
        out.push_back({SpotKind::Zero, {kDoubleZero}, 0, 0, false, 0,
                       zeroCell(u, zeroCellTop(zeros, true, u)), QStringLiteral("00")});
    out.push_back({SpotKind::Zero, {0}, 0, 0, false, 0, zeroCell(u, zeroCellTop(zeros, false, u)), QStringLiteral("0")});
    for (int r = 0; r < 3; ++r) {
        std::vector<int> row(std::begin(kGrid[r]), std::end(kGrid[r]));
        out.push_back({SpotKind::Column, row, kFirstColumnGroup + r, 0, false, r, columnSpot(u, r), {}});
    }
    for (int i = 0; i < 3; ++i)
        out.push_back({SpotKind::Dozen, numbersForRowAIndex(i), i + 1, 0, false, i, dozenSpot(u, i), {}});
    for (int i = 0; i < 6; ++i)
        out.push_back({SpotKind::EvenMoney, numbersForRowBIndex(i), i + 11, 0, false, i, evenMoneySpot(u, i), {}});

    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 11; ++c) {
            const std::vector<int> nums{kGrid[r][c], kGrid[r][c] + 3};
            if (const auto p = corner(nums))
                out.push_back({SpotKind::RowSplit, nums, 0, 0, true, r,
                               {u.x0 + (p->col + 1) * u.cw - A / 2, p->row * u.ch + 0.4 * u.ch - A / 2, A, 1.2 * A}, {}});
        }
    }
    for (int n = 1; n <= 35; ++n) {
        if (n % 3 == 0)
            continue;
        const std::vector<int> nums{n, n + 1};
        if (const auto p = corner(nums))
            out.push_back({SpotKind::ColumnSplit, nums, 0, 0, true, p->row,
                           {u.x0 + p->col * u.cw + A / 2, (p->row + 1) * u.ch - A / 1.8, A, A}, {}});
    }
    for (int n = 1; n <= 32; ++n) {
        if (n % 3 == 0)
            continue;
        const std::vector<int> nums{n, n + 1, n + 4, n + 3};
        if (const auto p = corner(nums))
            out.push_back({SpotKind::Quad, nums, 0, 0, false, p->row,
                           {u.x0 + (p->col + 1) * u.cw - A / 2, (p->row + 1) * u.ch - A / 1.8, A, A}, {}});
    }
    for (int c = 0; c < 12; ++c) {
        const std::vector<int> nums{3 * c + 1, 3 * c + 2, 3 * c + 3};
        if (const auto p = corner(nums))
            out.push_back({SpotKind::Street, nums, 0, 0, false, 0, {u.x0 + p->col * u.cw + A / 2, 3 * u.ch - 0.6 * A, A, A}, {}});
    }

    if (zeros == Zeros::Single) {
        for (const ZeroLineRecord &z : kZeroLine)
            out.push_back({SpotKind::ZeroLine, std::vector<int>(z.nums.begin(), z.nums.begin() + z.count), 0, z.key,
                           z.isSplit, 0, {u.x0 - A / 2, z.yMul * u.ch - A / 2, A, A}, {}});
    } else {
        const double w = 0.6 * u.cw;
        const double h = 0.24 * u.ch;
        const double zeroColumnCentre = zeroCell(u, 0).center().x();
        for (const ZeroLineGroup &g : kZeroLineGroups) {
            const double cx = g.x == 0 ? zeroColumnCentre : u.x0;
            out.push_back({SpotKind::ZeroLine, std::vector<int>(g.numbers.begin(), g.numbers.begin() + g.count), g.id,
                           0, false, 0, {cx - w / 2, g.y * u.ch - h / 2, w, h}, {}});
        }
    }
    return out;
}

} // namespace tarvo::tablelayout
