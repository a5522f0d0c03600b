// Label sizes come from the glyph metrics on every backend; TrueType labels draw their outline.

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "engine/Label.h"
#include "engine/render/OffscreenFrame.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Checks label sizes against numbers worked out by hand for a tiny bitmap font and against
// SDL_ttf's own measurements for a TrueType font, then draws labels offscreen and counts coloured
// pixels. The size tests run with a content scale factor of 0.5, so a mix-up of font pixels and
// points shows as a factor of two. The drawing tests convert between pixels and points themselves,
// at two points to a pixel.
const std::string kDemo = std::string(BQ_FIXTURES_DIR) + "/demo/";
// Must stay below kDemo, as must kFont: strings at this level are initialised in the order they
// are written.
const std::string kTiny = kDemo + "tiny.fnt";  // A 12, V 11, I 7, space 5 px; AV kerning −3
const std::string kFont = kDemo + "DejaVuSans-Bold.ttf";

// What SDL2_ttf itself measures for a string at a pixel size.
Size ttfSize(const std::string& text, int size) {
    // The engine may have started SDL_ttf already, so it is started only if needed. It is left
    // running, because labels made later depend on it.
    if (!TTF_WasInit()) TTF_Init();
    TTF_Font* font = TTF_OpenFont(kFont.c_str(), size);
    int w = 0, h = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    TTF_CloseFont(font);
    return {float(w), float(h)};
}

} // namespace

class LabelSizeTest : public bq::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        director->setContentScaleFactor(0.5f);  // font pixels are 2 points
    }
    void TearDown() override {
        // Put back while the fixture is still up, before the base class takes it down.
        director->setContentScaleFactor(1);
        EngineFixture::TearDown();
    }
};

TEST_F(LabelSizeTest, BitmapFontSizeIsTheSumOfAdvancesAndKerning) {  // [Engine][Text]
    struct Case { const char* text; float spacing, maxWidth; Size expected; int lines; };
    // Widths add up in font pixels and are doubled, while extra spacing is already in points.
    // "AVI" with spacing 3 is (12 - 3 + 11 + 7) * 2 = 54, plus two gaps of 3, which makes 60.
    const Case cases[] = {
        {"A", 0, 0, {24, 24}, 1},
        {"AVI", 0, 0, {(12 - 3 + 11 + 7) * 2, 24}, 1},       // kerning pulls V towards A
        {"VA", 0, 0, {(11 + 12) * 2, 24}, 1},                // no pair in that order
        {"AVI", 3, 0, {(12 - 3 + 11 + 7) * 2 + 2 * 3, 24}, 1},  // spacing between letters only
        {"AV\nI", 0, 0, {(12 - 3 + 11) * 2, 48}, 2},
        {"A?I", 0, 0, {(12 + 7) * 2, 24}, 1},                // a glyph the font lacks takes no room
        {"AI AI AI", 0, 70, {70, 72}, 3},                    // "AI" is 38 points; "AI AI" 86
        {"", 0, 0, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        auto* label = Label::createWithBMFont(kTiny, c.text, TextHAlignment::LEFT, c.maxWidth);
        ASSERT_NE(label, nullptr);
        // Set after creation, so the size read next has to reflect a layout redone with the new
        // spacing.
        label->setAdditionalKerning(c.spacing);
        Size size = label->getContentSize();
        // A wrapped label is as wide as its widest line unless it has dimensions; here it is
        // 38 points wide.
        Size expected = c.maxWidth > 0 ? Size(38, c.expected.height) : c.expected;
        EXPECT_FLOAT_EQ(size.width, expected.width) << c.text;
        EXPECT_FLOAT_EQ(size.height, expected.height) << c.text;
        EXPECT_EQ(label->getNumberOfLines(), c.lines) << c.text;
    }
}

TEST_F(LabelSizeTest, BitmapFontLabelFollowsItsString) {  // [Engine][Text]
    auto* label = Label::createWithBMFont(kTiny, "I");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(label->getContentSize().width, 14);
    label->setString("II");
    EXPECT_EQ(label->getString(), "II");
    EXPECT_FLOAT_EQ(label->getContentSize().width, 28);
    // Explicit dimensions replace the measured size completely, even where the text is much
    // smaller.
    label->setDimensions(100, 50);
    EXPECT_EQ(label->getContentSize(), Size(100, 50));
    EXPECT_EQ(Label::createWithBMFont(kDemo + "missing.fnt", "A"), nullptr);
}

TEST_F(LabelSizeTest, TrueTypeSizeIsWhatTheFontMeasures) {  // [Engine][Text]
    struct Case { const char* text; int size; float spacing; int outline; };
    // "Level 12" has eight letters and so seven gaps: spacing adds 7 * -4 = -28 and the outline 2
    // * 2 = 4 to the measured width. "W" has no gap, so its spacing of 5 adds nothing.
    const Case cases[] = {{"Bramblequox", 32, 0, 0}, {"Level 12", 26, -4, 2}, {"W", 40, 5, 3}, {"Hi there", 20, 2, 0}};
    for (const auto& c : cases) {
        auto* label = Label::createWithTTF(c.text, kFont, float(c.size));
        ASSERT_NE(label, nullptr);
        label->setAdditionalKerning(c.spacing);
        if (c.outline) label->enableOutline({0, 0, 0, 255}, c.outline);
        // SDL_ttf's numbers are used unscaled although the scale factor is 0.5: a TrueType size is
        // given in points, unlike the bitmap font's pixels.
        Size measured = ttfSize(c.text, c.size);
        // Counts bytes, which equals the number of letters only because the cases are plain ASCII.
        float letters = float(std::string(c.text).size());
        EXPECT_FLOAT_EQ(label->getContentSize().width, measured.width + c.spacing * (letters - 1) + 2.0f * float(c.outline)) << c.text;
        EXPECT_FLOAT_EQ(label->getContentSize().height, measured.height + 2.0f * float(c.outline)) << c.text;
    }
}

TEST_F(LabelSizeTest, TrueTypeWrapsInsideItsDimensions) {  // [Engine][Text]
    const std::string text = "The quick brown fox jumps over the lazy dog";
    // Height 0 leaves the height free to grow with the lines. The width is fixed, so the label
    // reports the full 260 and not its widest line.
    auto* label = Label::createWithTTF(text, kFont, 30, Size(260, 0), TextHAlignment::CENTER);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getNumberOfLines(), 1);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 260);
    // Height grows with the lines: one line's height plus a line skip for each further line.
    float oneLine = ttfSize("T", 30).height;
    EXPECT_FLOAT_EQ(label->getContentSize().height,
                    oneLine + label->getLineHeight() * float(label->getNumberOfLines() - 1));
    // With both dimensions given, the number of lines no longer affects the size.
    auto* fixed = Label::createWithTTF(text, kFont, 30, Size(260, 400));
    EXPECT_EQ(fixed->getContentSize(), Size(260, 400));
    EXPECT_EQ(Label::createWithTTF("x", kDemo + "missing.ttf", 20), nullptr);
}

class LabelDrawTest : public bq::test::OffscreenFixture {};

TEST_F(LabelDrawTest, TrueTypeOutlineSurroundsTheGlyphs) {  // [Engine][Text][Render]
    struct Counts { int fill = 0, outline = 0, outside = 0; };
    auto drawAndCount = [&](int outline) {
        // Takes away the label of the previous call, whose pixels would otherwise be counted
        // again.
        scene->removeAllChildren();
        auto* label = Label::createWithTTF("HOH", kFont, 80);
        label->setTextColor({255, 0, 0, 255});
        if (outline) label->enableOutline({0, 0, 255, 255}, outline);
        label->setPosition(768, 1024);
        scene->addChild(label);
        drawFrame();
        Rect box = label->getBoundingBox();  // points; pixels are half
        Counts counts;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                auto p = pixel(x, y);
                // Takes the centre of the pixel in points. Pixel rows run down and points run up,
                // so pixel (0, 0) becomes (1, 2047) in a view 2048 points high.
                bool inside = box.containsPoint({float(x) * 2 + 1, 2048 - float(y) * 2 - 1});
                // The thresholds accept nearly pure colours only, so smoothed edge pixels that mix
                // red and blue count as neither fill nor outline.
                if (p.r > 200 && p.b < 60) ++counts.fill;
                if (p.b > 200 && p.r < 60) ++counts.outline;
                // Anything not black counts here, so this relies on a black background.
                if (!inside && (p.r || p.g || p.b)) ++counts.outside;
            }
        }
        return counts;
    };
    Counts plain = drawAndCount(0);
    EXPECT_GT(plain.fill, 100);
    EXPECT_EQ(plain.outline, 0);
    EXPECT_EQ(plain.outside, 0);
    Counts outlined = drawAndCount(4);
    EXPECT_GT(outlined.fill, 100);
    EXPECT_GT(outlined.outline, 100);
    // Still zero with an outline of 4, so the label's box must have grown along with the outline.
    EXPECT_EQ(outlined.outside, 0);
}

TEST_F(LabelDrawTest, BitmapFontGlyphsLandInTheLabelBox) {  // [Engine][Text][Render]
    auto* label = Label::createWithBMFont(kDemo + "pixelfont.fnt", "HI");
    ASSERT_NE(label, nullptr);
    label->setColor({0, 255, 0});
    label->setAnchorPoint({0, 0});
    // With its anchor at the bottom left, this y puts the label's top edge at the top of the view.
    // The label then covers pixels from (0, 0) to (w, h), and the loops can start at zero.
    label->setPosition(0, 2048 - label->getContentSize().height);
    scene->addChild(label);
    drawFrame();
    int lit = 0, outside = 0;
    int w = int(label->getContentSize().width / 2), h = int(label->getContentSize().height / 2);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            auto p = pixel(x, y);
            // The conditional picks one of the two counters and the increment applies to the one
            // picked.
            if (p.g > 128) (x < w && y < h ? lit : outside)++;
            EXPECT_EQ(p.r, 0);  // tinted green: no red survives
        }
    }
    EXPECT_GT(lit, 40);
    EXPECT_EQ(outside, 0);
}
