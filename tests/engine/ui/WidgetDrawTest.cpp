// Progress bars, nine-slice sprites and render textures, checked on the pixels they draw.

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "engine/Image.h"
#include "engine/ProgressTimer.h"
#include "engine/RenderTexture.h"
#include "engine/Scale9Sprite.h"
#include "engine/ScreenCapture.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/render/OffscreenFrame.h"

using namespace engine;
using bq::test::Rgba;

namespace {

// Pixels are compared exactly, alpha included. Opaque black is what the tests expect where nothing
// has been drawn.
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

// w × h pixels, left half red, right half green.
Texture2D* redGreenHalves(int w, int h) {
    std::vector<uint8_t> data(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &data[size_t(y * w + x) * 4];
            // The split uses integer division: at a width of 100, columns 0 to 49 are red and 50
            // to 99 green.
            p[0] = x < w / 2 ? 255 : 0; p[1] = x < w / 2 ? 0 : 255; p[2] = 0; p[3] = 255;
        }
    }
    return Texture2D::createWithPixels(std::move(data), w, h);
}

} // namespace

// Checks only the arithmetic of the visible region, so it needs no drawn frame.
class ProgressBarRegion : public bq::test::EngineFixture {};

TEST_F(ProgressBarRegion, FollowsMidpointChangeRateAndPercentage) {  // [Engine][UI][Progress]
    // The expected rectangle is in fractions of the sprite, from 0 to 1, with its origin at the
    // bottom left.
    struct Case { Vec2 midpoint, rate; float percentage; Rect expected; const char* what; };
    // An axis with rate 1 shows the percentage as its length, and an axis with rate 0 stays full.
    // The origin is the midpoint times what is left over: midpoint 1 at 25% starts at 1 × 0.75 =
    // 0.75, and midpoint 0.5 at 50% starts at 0.25.
    const Case cases[] = {
        {{0, 0}, {1, 0}, 25, {0, 0, 0.25f, 1}, "fills from the left"},
        {{1, 0}, {1, 0}, 25, {0.75f, 0, 0.25f, 1}, "fills from the right"},
        {{0.5f, 0.5f}, {1, 0}, 50, {0.25f, 0, 0.5f, 1}, "grows both ways from the middle"},
        {{0, 0}, {0, 1}, 40, {0, 0, 1, 0.4f}, "fills upwards"},
        {{0.5f, 0.5f}, {1, 1}, 50, {0.25f, 0.25f, 0.5f, 0.5f}, "grows on both axes"},
        {{0, 0}, {1, 0}, 150, {0, 0, 1, 1}, "percentage clamps at 100"},
        {{0, 0}, {1, 0}, -10, {0, 0, 0, 1}, "and at 0"},
    };
    for (const auto& c : cases) {
        auto* bar = ProgressTimer::create(Sprite::createWithTexture(redGreenHalves(8, 2)));
        bar->setType(ProgressTimer::Type::BAR);
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percentage);
        Rect r = bar->getBarRegion();
        EXPECT_NEAR(r.origin.x, c.expected.origin.x, 1e-5) << c.what;
        EXPECT_NEAR(r.origin.y, c.expected.origin.y, 1e-5) << c.what;
        EXPECT_NEAR(r.size.width, c.expected.size.width, 1e-5) << c.what;
        EXPECT_NEAR(r.size.height, c.expected.size.height, 1e-5) << c.what;
    }
}

class WidgetDrawTest : public bq::test::OffscreenFixture {};

TEST_F(WidgetDrawTest, ProgressBarClipsTheSpriteInsteadOfSquashingIt) {  // [Engine][UI][Progress]
    // 100 × 10 pixels → 200 × 20 points → 100 × 10 frame pixels at (100..199, 100..109).
    auto* bar = ProgressTimer::create(Sprite::createWithTexture(redGreenHalves(100, 10)));
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setAnchorPoint({0, 0});
    // Points count upwards and pixel rows downwards. The bar is 20 points high, so its top lies
    // 200 points below the window's top, which is pixel row 100.
    bar->setPosition(200, 2048 - 220);
    scene->addChild(bar);
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));

    struct Case { float percentage; Rgba at120, at145, at170, at195; };
    // At 30% the bar ends at pixel 130, and at 80% at pixel 180. A squashed sprite would turn
    // green at pixel 115 when 30% full, so red at 120 proves that the picture is cut and not
    // shrunk.
    const Case cases[] = {{0, kBlack, kBlack, kBlack, kBlack},
                          {30, kRed, kBlack, kBlack, kBlack},
                          {50, kRed, kRed, kBlack, kBlack},
                          {80, kRed, kRed, kGreen, kBlack},
                          {100, kRed, kRed, kGreen, kGreen}};
    for (const auto& c : cases) {
        bar->setPercentage(c.percentage);
        drawFrame();
        EXPECT_EQ(pixel(120, 105), c.at120) << c.percentage << "%";
        EXPECT_EQ(pixel(145, 105), c.at145) << c.percentage << "%";
        EXPECT_EQ(pixel(170, 105), c.at170) << c.percentage << "%";
        EXPECT_EQ(pixel(195, 105), c.at195) << c.percentage << "%";
    }
}

TEST_F(WidgetDrawTest, RadialProgressSweepsClockwiseFromTwelve) {  // [Engine][UI][Progress]
    // No type is set, so this also relies on a new timer being radial.
    auto* pie = ProgressTimer::create(Sprite::createWithTexture(solidTexture(40, 40, {0, 0, 255, 255})));
    pie->setPosition(400, 2048 - 400);  // centre pixel (200, 200), 40 × 40 pixels
    scene->addChild(pie);
    pie->setPercentage(25);  // the top-right quarter
    drawFrame();
    // The probes sit ten pixels diagonally from the centre, one in each quarter. Rows grow
    // downwards, so y 190 is above the centre.
    EXPECT_EQ(pixel(210, 190), kBlue);
    EXPECT_EQ(pixel(190, 190), kBlack);
    EXPECT_EQ(pixel(210, 210), kBlack);
    pie->setPercentage(75);  // everything but the top-left quarter
    drawFrame();
    EXPECT_EQ(pixel(210, 210), kBlue);
    EXPECT_EQ(pixel(190, 210), kBlue);
    EXPECT_EQ(pixel(190, 190), kBlack);
}

TEST_F(WidgetDrawTest, NineSliceKeepsItsCornersAndStretchesTheCentre) {  // [Engine][UI][NineSlice]
    // 30 × 30 pixels: a 10-pixel blue frame around a red centre; at content scale 0.5 the
    // picture is 60 points and each cap 20 points (10 frame pixels).
    std::vector<uint8_t> data(30 * 30 * 4);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            bool border = x < 10 || y < 10 || x >= 20 || y >= 20;
            uint8_t* p = &data[size_t(y * 30 + x) * 4];
            // Green is never written and stays at the zero the vector was filled with.
            p[0] = border ? 0 : 255; p[2] = border ? 255 : 0; p[3] = 255;
        }
    }
    auto* frame = SpriteFrame::createWithTexture(Texture2D::createWithPixels(std::move(data), 30, 30));
    // The rectangle is the stretchable centre in points, not pixels. It starts at 20 and is 20
    // long, which leaves 60 - 20 - 20 = 20 for the right inset.
    auto* slice = Scale9Sprite::createWithSpriteFrame(frame, Rect(20, 20, 20, 20));
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(slice->getOriginalSize(), Size(60, 60));
    EXPECT_FLOAT_EQ(slice->getInsetRight(), 20);
    slice->setPreferredSize(Size(400, 200));  // 200 × 100 frame pixels
    slice->setAnchorPoint({0, 0});
    slice->setPosition(0, 2048 - 200);  // pixels x 0..199, y 0..99
    scene->addChild(slice);
    drawFrame();
    struct Probe { int x, y; Rgba expected; const char* what; };
    // Plain stretching would make the frame about 66 pixels wide and 33 high, so (12, 12) would be
    // blue. Red there, and at (187, 87), shows that the caps kept their 10 pixels.
    const Probe probes[] = {
        {5, 5, kBlue, "top-left corner"},   {194, 94, kBlue, "bottom-right corner"},
        {100, 5, kBlue, "top edge"},        {5, 50, kBlue, "left edge"},
        {100, 50, kRed, "centre"},          {12, 12, kRed, "just inside the corner cap"},
        {187, 87, kRed, "just inside the far cap"},
    };
    for (const auto& p : probes) EXPECT_EQ(pixel(p.x, p.y), p.expected) << p.what;

    // Thirds when no insets are given.
    auto* thirds = Scale9Sprite::createWithSpriteFrame(frame);
    // A third of the 60-point picture is 20 points.
    EXPECT_FLOAT_EQ(thirds->getInsetLeft(), 20);
    EXPECT_FLOAT_EQ(thirds->getInsetBottom(), 20);
}

TEST_F(WidgetDrawTest, RenderTextureHoldsWhatWasDrawnIntoIt) {  // [Engine][UI][RenderTexture]
    auto* rt = RenderTexture::create(100, 60);  // 50 × 30 pixels at content scale 0.5
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getTexture()->getPixelsWide(), 50);
    EXPECT_EQ(rt->getTexture()->getPixelsHigh(), 30);
    auto* red = Sprite::createWithTexture(solidTexture(10, 10, {255, 0, 0, 255}));
    red->setAnchorPoint({0, 0});
    red->setPosition(0, 40);  // top-left 20 × 20 points of the texture
    // The texture is cleared to the given blue first, then the node is drawn. Neither the node nor
    // the render texture is in the scene at this point.
    rt->render(red, {0, 0, 255, 255});
    EXPECT_TRUE(red->getParent() == nullptr) << "drawing into a texture does not adopt the node";

    Image* image = rt->newImage();
    ASSERT_NE(image, nullptr);
    // The packed value holds red in the highest byte and alpha in the lowest, and row 0 is the top
    // of the picture.
    EXPECT_EQ(image->getPixelRGBA(5, 5), 0xFF0000FFu) << "the top-left is red";
    EXPECT_EQ(image->getPixelRGBA(40, 20), 0x0000FFFFu) << "the rest is the clear colour";

    // Shown on screen through its sprite, upright.
    rt->setAnchorPoint({0, 0});
    rt->setPosition(0, 2048 - 60);  // frame pixels x 0..49, y 0..29
    scene->addChild(rt);
    drawFrame();
    // These are the same coordinates as in the image read back above, so a picture flipped on its
    // way to the screen would fail here.
    EXPECT_EQ(pixel(5, 5), kRed);
    EXPECT_EQ(pixel(40, 20), kBlue);
    EXPECT_EQ(pixel(60, 20), kBlack);

    std::string png = ::testing::TempDir() + "render_texture.png";
    EXPECT_TRUE(rt->saveToFile(png));
    Image* saved = Image::createWithFile(png);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getWidth(), 50);
    // Reading the file back shows that saving keeps both the size and the upright orientation.
    EXPECT_EQ(saved->getPixelRGBA(5, 5), 0xFF0000FFu);
    std::remove(png.c_str());
}

TEST_F(WidgetDrawTest, ScreenCaptureDeliversTheDrawnFrameOnTheNextFrame) {  // [Engine][UI][Capture]
    auto* red = Sprite::createWithTexture(solidTexture(10, 10, {255, 0, 0, 255}));
    red->setPosition(10, 2048 - 10);  // pixels 0..9 around (5, 5)
    scene->addChild(red);
    // Holds a reference, so the image can still be examined after the callback has returned.
    RefPtr<Image> captured;
    uint64_t deliveredOnFrame = 0;
    // A delay of 0 makes this run within the next step, so the capture is requested from inside a
    // running frame, as game code would do it.
    scene->scheduleOnce([&](float) {
        ScreenCapture::captureScreenImage([&](Image* image) {
            captured = image;
            deliveredOnFrame = director->getTotalFrames();
        });
    }, 0, "capture");
    step();  // the capture is asked for, and the frame read once drawn
    EXPECT_FALSE(captured) << "delivered on the next frame, not during the draw";
    // Taking one off the count after the step gives the number of the frame just run, which the
    // delivery has to come after.
    uint64_t captureFrame = director->getTotalFrames() - 1;
    step();
    ASSERT_TRUE(captured);
    EXPECT_GT(deliveredOnFrame, captureFrame);
    // The capture has the size of the frame in pixels, half the window's points on each axis.
    EXPECT_EQ(captured->getWidth(), 768);
    EXPECT_EQ(captured->getHeight(), 1024);
    EXPECT_EQ(captured->getPixelRGBA(4, 4), 0xFF0000FFu);
    EXPECT_EQ(captured->getPixelRGBA(40, 40), 0x000000FFu);
}

TEST(RenderTextureHeadless, KnowsItsSizesOnTheNullBackend) {  // [Engine][UI][RenderTexture]
    // The scale lives on the shared Director, and this test has no fixture to reset it, so it is
    // put back to 1 at the end.
    Director::getInstance()->setContentScaleFactor(0.5f);
    auto* rt = RenderTexture::create(300, 100);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getContentSize(), Size(300, 100));
    EXPECT_EQ(rt->getSprite()->getContentSize(), Size(300, 100));
    // 300 points at scale 0.5 make 150 pixels, while the content size stays in points.
    EXPECT_EQ(rt->getTexture()->getPixelsWide(), 150);
    rt->render(Node::create(), {0, 0, 0, 255});
    EXPECT_FALSE(rt->isDrawing());
    // There are no pixels to read on this backend, so callers have to be ready for a null image.
    EXPECT_EQ(rt->newImage(), nullptr);
    Director::getInstance()->setContentScaleFactor(1);
    // No frame loop runs here to drain the pool, so the objects created above are released by
    // hand.
    AutoreleasePool::getInstance().clear();
}
