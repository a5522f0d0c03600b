// [Game][Toolkit][Capture] one capture of the frame as drawn, rows top-down, delivered on the
// next frame, through SDL's software renderer (the same backend the headless host draws with).
#include "Lib/CaptureScreen.h"
#include "engine/Image.h"
#include "engine/Layer.h"
#include "engine/SdlRenderer.h"
#include "engine/Texture2D.h"
#include "support/EngineFixture.h"

namespace bq::test {
namespace {

// Colours are packed as red, green, blue, alpha from the highest byte down, so opaque red is FF 00
// 00 FF.
constexpr uint32_t kRed = 0xFF0000FFu, kBlue = 0x0000FFFFu, kGreen = 0x00FF00FFu;

// A 768 x 1024 pixel frame (1536 x 2048 points): the lower half blue, the upper half red, and a
// green 100-point square in the top-left corner.
class CaptureScreenTest : public EngineFixture {
protected:
    // Positions count upwards from the bottom edge, hence the upper half at y = 1024 and the
    // square at 2048 - 100 = 1948. The square is added last so that it is drawn over the red.
    void SetUp() override {
        EngineFixture::SetUp();
        auto renderer = engine::SdlRenderer::createOffscreen(768, 1024);
        ASSERT_TRUE(renderer) << "the software renderer needs no display";
        director->setRenderer(std::move(renderer));
        scene->addChild(engine::LayerColor::create({0, 0, 255, 255}, 1536, 1024));
        auto* upper = engine::LayerColor::create({255, 0, 0, 255}, 1536, 1024);
        upper->setPosition(0, 1024);
        scene->addChild(upper);
        auto* corner = engine::LayerColor::create({0, 255, 0, 255}, 100, 100);
        corner->setPosition(0, 1948);
        scene->addChild(corner);
    }
    // The base fixture is torn down with the renderer still in place; clearing it afterwards keeps
    // it out of later tests.
    void TearDown() override {
        EngineFixture::TearDown();
        director->setRenderer(nullptr);
    }
    // Two points make one pixel, so the square covers 50 x 50 pixels: column 10 is green and
    // column 60 already red. The halves meet at row 512, between the samples at 500 and 530. With
    // the rows upside down, (10, 10) would be blue.
    static void expectTopDown(const engine::Image& image) {
        ASSERT_EQ(image.getWidth(), 768);
        ASSERT_EQ(image.getHeight(), 1024);
        EXPECT_EQ(image.getPixelRGBA(10, 10), kGreen) << "first row = top of the screen";
        EXPECT_EQ(image.getPixelRGBA(60, 10), kRed);
        EXPECT_EQ(image.getPixelRGBA(700, 500), kRed);
        EXPECT_EQ(image.getPixelRGBA(700, 530), kBlue);
        EXPECT_EQ(image.getPixelRGBA(10, 1020), kBlue);
    }
};

TEST_F(CaptureScreenTest, ImageOfTheDrawnFrameArrivesOnTheNextFrameTopRowFirst) {
    engine::RefPtr<engine::Image> shot;
    int calls = 0;
    uint64_t askedOn = 0, deliveredOn = 0;
    // Asking from a scheduled callback places the request inside a running frame, whose number can
    // then be compared with that of the delivery.
    scene->scheduleOnce([&](float) {
        askedOn = director->getTotalFrames();
        CaptureScreenImage::create([&](engine::Image* image) {
            ++calls;
            shot = image;
            deliveredOn = director->getTotalFrames();
        });
    }, 0, "capture");
    step();
    EXPECT_EQ(calls, 0) << "not during the frame it reads";
    // Steps further than the delivery needs, so that a repeated call would show up in the count.
    step(3);
    EXPECT_EQ(calls, 1) << "one capture, one call";
    EXPECT_EQ(deliveredOn, askedOn + 1);
    ASSERT_TRUE(shot);
    expectTopDown(*shot);
}

TEST_F(CaptureScreenTest, TextureHoldsTheSamePixels) {
    engine::RefPtr<engine::Texture2D> shot;
    CaptureScreen::create([&](engine::Texture2D* texture) { shot = texture; });
    step(2);
    ASSERT_TRUE(shot);
    ASSERT_TRUE(shot->hasPixels());
    // Wraps the texture's pixels in an image again so that both kinds of capture go through the
    // same check.
    engine::RefPtr<engine::Image> pixels(engine::Image::createWithRGBA(shot->getPixels().data(), shot->getPixelsWide(), shot->getPixelsHigh()));
    expectTopDown(*pixels);
}

} // namespace
} // namespace bq::test
