// Where a frame differs from the last: the tiles that what changed reaches, joined into
// rectangles, and everything when the last frame's pixels cannot be trusted.

#include <gtest/gtest.h>

#include <cmath>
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

} // namespace
