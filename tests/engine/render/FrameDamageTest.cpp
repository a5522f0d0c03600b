// Where a frame differs from the last: the tiles that what changed reaches, joined into
// rectangles, rectangles joined where that costs less than redrawing them apart, and
// everything when the last frame's pixels cannot be trusted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <ostream>
#include <string>
#include <vector>

#include "render/FrameDamage.h"

using engine::FrameDamage;
using engine::PixelRect;

namespace engine {
std::ostream& operator<<(std::ostream& out, const PixelRect& r) {
    return out << "{" << r.x << "," << r.y << " " << r.w << "x" << r.h << "}";
}
} // namespace engine

namespace {

// A frame of 100 × 70 pixels: tiles of 32 make 4 columns (the last 4 pixels wide) and 3 rows
// (the last 6 high).
constexpr int kWidth = 100, kHeight = 70;

struct Draw {
    float left, top, right, bottom;
    uint64_t signature;
};

const std::vector<PixelRect>& drawFrame(FrameDamage& damage, const std::vector<Draw>& draws, uint64_t clear = 1,
                                        int width = kWidth, int height = kHeight) {
    damage.setRectangleCost(0);  // the tiles' rectangles as they are (joining is tested below)
    damage.begin(width, height, clear);
    for (const Draw& d : draws) damage.add(d.left, d.top, d.right, d.bottom, d.signature);
    return damage.finish();
}

struct Case {
    std::string name;
    std::vector<Draw> before, after;
    std::vector<PixelRect> redrawn;
};

TEST(FrameDamage, RedrawsTheTilesWhatChangedReaches) {  // [Engine][Render]
    const float nan = std::nanf("");
    const Draw a{5, 5, 20, 20, 11};
    const std::vector<Case> cases = {
        {"nothing changed", {a}, {a}, {}},
        {"a draw changed within its tile", {a}, {{6, 5, 21, 20, 12}}, {{0, 0, 32, 32}}},
        {"a draw moved to another tile: where it was and where it is",
         {a}, {{40, 40, 50, 50, 11}}, {{0, 0, 32, 32}, {32, 32, 32, 32}}},
        {"a draw gone", {a, {40, 40, 50, 50, 13}}, {a}, {{32, 32, 32, 32}}},
        {"two draws swapped: only the tiles both reach",
         {{0, 0, 40, 10, 21}, {30, 0, 70, 10, 22}}, {{30, 0, 70, 10, 22}, {0, 0, 40, 10, 21}}, {{0, 0, 64, 32}}},
        {"the last column and row are cut to the frame", {{90, 60, 99, 69, 31}}, {{90, 60, 99, 69, 32}}, {{64, 32, 36, 38}}},
        {"a box ending on a tile's first pixel reaches that tile", {{0, 0, 32, 10, 41}}, {{0, 0, 32, 10, 42}}, {{0, 0, 64, 32}}},
        {"runs of the same columns on rows one under the other make one rectangle",
         {{0, 0, 60, 60, 51}}, {{0, 0, 60, 60, 52}}, {{0, 0, 64, 64}}},
        {"an L of tiles makes two rectangles",
         {{0, 0, 60, 10, 61}, {0, 40, 10, 50, 62}}, {{0, 0, 60, 10, 63}, {0, 40, 10, 50, 64}}, {{0, 0, 64, 32}, {0, 32, 32, 32}}},
        {"two runs on a row make two rectangles",
         {{0, 0, 10, 10, 71}, {70, 0, 80, 10, 72}}, {{0, 0, 10, 10, 73}, {70, 0, 80, 10, 74}}, {{0, 0, 32, 32}, {64, 0, 32, 32}}},
        {"a draw wholly outside the frame changes nothing", {{-50, -50, -10, -10, 81}}, {{-50, -50, -10, -10, 82}}, {}},
        {"a draw reaching in from outside changes the tiles inside",
         {{-50, -50, 10, 10, 83}}, {{-50, -50, 10, 10, 84}}, {{0, 0, 32, 32}}},
        {"a box that cannot be placed reaches everywhere", {{nan, 0, 10, 10, 91}}, {{nan, 0, 10, 10, 92}}, {{0, 0, 100, 70}}},
    };
    for (const Case& c : cases) {
        FrameDamage damage;
        const std::vector<PixelRect> first = drawFrame(damage, c.before);
        EXPECT_EQ(first, (std::vector<PixelRect>{{0, 0, kWidth, kHeight}})) << c.name << ": a first frame is new everywhere";
        EXPECT_EQ(drawFrame(damage, c.after), c.redrawn) << c.name;
        double area = 0;
        for (const PixelRect& r : c.redrawn) area += double(r.w) * r.h;
        EXPECT_DOUBLE_EQ(damage.redrawnShare(), area / (kWidth * kHeight)) << c.name;
    }
}

TEST(FrameDamage, AFrameWhoseLastCannotBeTrustedIsNewEverywhere) {  // [Engine][Render]
    const std::vector<Draw> draws = {{5, 5, 20, 20, 7}};
    const std::vector<PixelRect> whole = {{0, 0, kWidth, kHeight}};
    FrameDamage damage;
    drawFrame(damage, draws);
    ASSERT_TRUE(drawFrame(damage, draws).empty());

    EXPECT_EQ(drawFrame(damage, draws, 2), whole) << "cleared to another colour";
    EXPECT_TRUE(drawFrame(damage, draws, 2).empty());

    damage.invalidate();
    EXPECT_EQ(drawFrame(damage, draws, 2), whole) << "invalidated";
    EXPECT_DOUBLE_EQ(damage.redrawnShare(), 1);

    EXPECT_EQ(drawFrame(damage, draws, 2, 64, 64), (std::vector<PixelRect>{{0, 0, 64, 64}})) << "another size";
    EXPECT_TRUE(drawFrame(damage, draws, 2, 64, 64).empty());
    EXPECT_DOUBLE_EQ(damage.redrawnShare(), 0);

    EXPECT_TRUE(drawFrame(damage, draws, 2, 0, 0).empty()) << "a frame of no pixels has nothing to redraw";
}

// Joining, in a frame of 20 × 20 tiles, each draw a tile of its own changed: what is redrawn
// covers every changed tile, no two rectangles overlap, and rectangles are joined exactly where
// the one around them adds fewer pixels than a rectangle costs.
TEST(FrameDamage, JoinsRectanglesWhereTheOneAroundThemCostsLess) {  // [Engine][Render]
    constexpr int kTile = FrameDamage::kTile, kSide = 20 * kTile;
    constexpr uint64_t kCost = FrameDamage::kRectangleCost;  // in tiles: 6
    static_assert(kCost == 6 * kTile * kTile, "the cases below count on it");
    struct Tile {
        int column, row;
    };
    struct JoinCase {
        std::string name;
        std::vector<Tile> changed;
        std::vector<PixelRect> redrawn;  // in any order
    };
    auto tiles = [](int column, int row, int columns, int rows) {
        return PixelRect{column * kTile, row * kTile, columns * kTile, rows * kTile};
    };
    auto block = [](int column, int row, int columns, int rows) {
        std::vector<Tile> out;
        for (int r = row; r < row + rows; ++r)
            for (int c = column; c < column + columns; ++c) out.push_back({c, r});
        return out;
    };
    auto with = [](std::vector<Tile> a, const std::vector<Tile>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<JoinCase> cases = {
        // A staircase (a row of 8 tiles over one of 10): 2 tiles more make one rectangle.
        {"a staircase becomes one rectangle", with(block(0, 0, 8, 1), block(0, 1, 10, 1)), {tiles(0, 0, 10, 2)}},
        // Far apart, the rectangle around them would add 19 × 2 - 2 = 36 tiles.
        {"two rectangles far apart stay apart", {{0, 0}, {18, 1}}, {tiles(0, 0, 1, 1), tiles(18, 1, 1, 1)}},
        // 5 tiles added joins; 6, as much as a rectangle costs, does not.
        {"a join adding a tile less than a rectangle costs is made", {{0, 0}, {0, 6}}, {tiles(0, 0, 1, 7)}},
        {"a join adding as much as a rectangle costs is not",
         {{0, 0}, {0, 7}}, {tiles(0, 0, 1, 1), tiles(0, 7, 1, 1)}},
        // The rows of 4 tiles above and under one of 20: the rectangle around those two (4 tiles
        // added) would reach into the long one, which then joins too: 32 tiles added, too many.
        {"a join reaching into another rectangle takes it in, or is not made",
         with(with(block(2, 0, 4, 1), block(0, 1, 20, 1)), block(2, 2, 4, 1)),
         {tiles(2, 0, 4, 1), tiles(0, 1, 20, 1), tiles(2, 2, 4, 1)}},
        {"a ring of four rectangles joins into one", with(with(block(0, 0, 4, 1), block(0, 3, 4, 1)),
                                                              with(block(0, 1, 1, 2), block(3, 1, 1, 2))),
         {tiles(0, 0, 4, 4)}},
    };
    for (const JoinCase& c : cases) {
        FrameDamage damage;
        damage.begin(kSide, kSide, 1);
        damage.finish();
        damage.begin(kSide, kSide, 1);
        for (const Tile& t : c.changed)
            damage.add(float(t.column * kTile + 1), float(t.row * kTile + 1), float(t.column * kTile + 2),
                       float(t.row * kTile + 2), 100 + uint64_t(t.row) * 20 + uint64_t(t.column));
        std::vector<PixelRect> redrawn = damage.finish();
        auto order = [](const PixelRect& a, const PixelRect& b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); };
        std::sort(redrawn.begin(), redrawn.end(), order);
        std::vector<PixelRect> expected = c.redrawn;
        std::sort(expected.begin(), expected.end(), order);
        EXPECT_EQ(redrawn, expected) << c.name;
        double area = 0;
        for (const PixelRect& r : expected) area += double(r.w) * r.h;
        EXPECT_DOUBLE_EQ(damage.redrawnShare(), area / (double(kSide) * kSide)) << c.name << ": the joined pixels count";
    }
}

// Whatever changed, the rectangles cover it and never overlap: the tiles of scattered draws,
// many frames of them.
TEST(FrameDamage, JoinedRectanglesCoverWhatChangedAndNeverOverlap) {  // [Engine][Render]
    constexpr int kTile = FrameDamage::kTile, kColumns = 24, kRows = 32;
    FrameDamage damage;
    uint32_t seed = 7;
    auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(below));
    };
    std::vector<uint64_t> before(kColumns * kRows, 0);
    for (int frame = 0; frame < 200; ++frame) {
        // A few boxes (up to 16 tiles wide and 3 high) somewhere each frame; the rest as before.
        std::vector<uint64_t> now = before;
        for (int box = next(12); box > 0; --box) {
            const int column = next(kColumns), row = next(kRows), wide = 1 + next(16), high = 1 + next(3);
            for (int r = row; r < std::min(kRows, row + high); ++r)
                for (int c = column; c < std::min(kColumns, column + wide); ++c) now[size_t(r * kColumns + c)] = 1000 + frame;
        }
        damage.begin(kColumns * kTile, kRows * kTile, 1);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                damage.add(float(c * kTile), float(r * kTile), float(c * kTile + 1), float(r * kTile + 1),
                           now[size_t(r * kColumns + c)]);
        const std::vector<PixelRect>& rects = damage.finish();
        if (frame == 0) {
            before = now;
            continue;
        }
        std::vector<int> coveredBy(kColumns * kRows, 0);
        for (const PixelRect& r : rects) {
            ASSERT_EQ(r.x % kTile, 0);
            ASSERT_EQ(r.y % kTile, 0);
            for (int y = r.y / kTile; y < (r.y + r.h) / kTile; ++y)
                for (int x = r.x / kTile; x < (r.x + r.w) / kTile; ++x) ++coveredBy[size_t(y * kColumns + x)];
        }
        for (size_t i = 0; i < coveredBy.size(); ++i) {
            ASSERT_LE(coveredBy[i], 1) << "frame " << frame << ": tile " << i << " in two rectangles";
            if (now[i] != before[i]) {
                ASSERT_EQ(coveredBy[i], 1) << "frame " << frame << ": changed tile " << i << " left out";
            }
        }
        before = now;
    }
}

} // namespace
