// Texture loading (synchronous and asynchronous) and sprite frames from sheets.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
const std::string kDemo = std::string(BQ_FIXTURES_DIR) + "/demo/";
} // namespace

class TextureLoadingTest : public bq::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        director->setContentScaleFactor(0.5f);
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
    }
    void TearDown() override {
        // Let loads still in flight land before the next test.
        waitFor([] { return TextureCache::getInstance()->getPendingAsyncCount() == 0; });
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        director->setContentScaleFactor(1);
        EngineFixture::TearDown();
    }
    // Steps frames until `done` holds (at most two seconds); false when it never does.
    template <class Done>
    bool waitFor(Done done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
};

TEST_F(TextureLoadingTest, SynchronousLoadGivesSizesHeadlessAndIsShared) {  // [Engine][Render][Texture]
    Texture2D* ball = TextureCache::getInstance()->addImage(kDemo + "ball.png");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->getPixelsWide(), 64);
    EXPECT_EQ(ball->getContentSize(), Size(128, 128)) << "an image pixel is two points";
    EXPECT_TRUE(ball->hasPixels());
    EXPECT_EQ(TextureCache::getInstance()->addImage(kDemo + "ball.png"), ball);
    EXPECT_EQ(TextureCache::getInstance()->addImage(kDemo + "no-such.png"), nullptr);
    EXPECT_EQ(Sprite::create(kDemo + "no-such.png"), nullptr);

    auto* sprite = Sprite::create(kDemo + "ball.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), ball);
    EXPECT_EQ(sprite->getContentSize(), Size(128, 128));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // Unused textures go; one a sprite holds stays.
    TextureCache::getInstance()->addImage(kDemo + "glow.png");
    sprite->retain();
    step();  // the frame's autorelease pool lets go of what was just made
    TextureCache::getInstance()->removeUnusedTextures();
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(kDemo + "ball.png"), ball);
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey(kDemo + "glow.png"), nullptr);
    sprite->release();
}

TEST_F(TextureLoadingTest, AsyncLoadCompletesOnTheMainThreadOnALaterFrame) {  // [Engine][Render][Texture]
    const auto mainThread = std::this_thread::get_id();
    struct Result { bool called = false; Texture2D* texture = nullptr; std::thread::id thread; uint64_t frame = 0; };
    Result ball, missing, again;
    auto recorder = [this](Result& r) {
        return [this, &r](Texture2D* texture) {
            r = {true, texture, std::this_thread::get_id(), director->getTotalFrames()};
        };
    };
    // Asked for from inside a frame, as game code does; the frame counter is that frame's.
    uint64_t requestFrame = 0;
    scene->scheduleOnce([&](float) {
        requestFrame = director->getTotalFrames();
        TextureCache::getInstance()->addImageAsync(kDemo + "ball.png", recorder(ball));
        TextureCache::getInstance()->addImageAsync(kDemo + "ball.png", recorder(again));  // one decode
        TextureCache::getInstance()->addImageAsync(kDemo + "no-such.png", recorder(missing));
        // However quick the worker is, nothing is delivered during the asking frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }, 0, "load");
    step();
    EXPECT_FALSE(ball.called);
    EXPECT_FALSE(missing.called);

    ASSERT_TRUE(waitFor([&] { return ball.called && again.called && missing.called; }));
    EXPECT_EQ(ball.thread, mainThread);
    EXPECT_GT(ball.frame, requestFrame);
    EXPECT_GT(missing.frame, requestFrame);
    ASSERT_NE(ball.texture, nullptr);
    EXPECT_EQ(ball.texture->getPixelsWide(), 64);
    EXPECT_EQ(again.texture, ball.texture);
    EXPECT_EQ(missing.texture, nullptr);
    EXPECT_EQ(missing.thread, mainThread);
    EXPECT_EQ(TextureCache::getInstance()->addImage(kDemo + "ball.png"), ball.texture) << "now cached";
}

TEST_F(TextureLoadingTest, AsyncLoadOfACachedTextureStillWaitsForAFrame) {  // [Engine][Render][Texture]
    Texture2D* ball = TextureCache::getInstance()->addImage(kDemo + "ball.png");
    Texture2D* delivered = nullptr;
    bool called = false;
    scene->scheduleOnce([&](float) {
        TextureCache::getInstance()->addImageAsync(kDemo + "ball.png", [&](Texture2D* t) { called = true; delivered = t; });
    }, 0, "load");
    step();
    EXPECT_FALSE(called);
    step();
    EXPECT_TRUE(called);
    EXPECT_EQ(delivered, ball);
}

TEST_F(TextureLoadingTest, EmptyPathCompletesAtOnceWithNoTexture) {  // [Engine][Render][Texture]
    bool called = false;
    Texture2D* delivered = reinterpret_cast<Texture2D*>(1);
    TextureCache::getInstance()->addImageAsync("", [&](Texture2D* t) { called = true; delivered = t; });
    EXPECT_TRUE(called);
    EXPECT_EQ(delivered, nullptr);
}

TEST_F(TextureLoadingTest, SheetFramesComeAndGoWithTheirSheet) {  // [Engine][Render][SpriteFrame]
    auto* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kDemo + "sheet.plist"));
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(kDemo + "sheet.plist"));
    SpriteFrame* button = frames->getSpriteFrameByName("button_normal.png");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getRectInPixels().size, Size(120, 44));
    EXPECT_EQ(button->getRect().size, Size(240, 88));
    EXPECT_FALSE(button->isRotated());
    EXPECT_EQ(button->getTexture(), TextureCache::getInstance()->getTextureForKey(kDemo + "sheet.png"));

    auto* sprite = Sprite::createWithSpriteFrameName("button_normal.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(240, 88));
    EXPECT_TRUE(sprite->isFrameDisplayed(button));
    sprite->setSpriteFrame("star.png");
    EXPECT_EQ(sprite->getContentSize(), Size(80, 80));
    sprite->setSpriteFrame("unknown.png");
    EXPECT_EQ(sprite->getContentSize(), Size(80, 80)) << "an unknown name leaves the sprite as it was";
    sprite->retain();

    // A second sheet in the other format, with a trimmed frame, and a name both sheets use.
    ASSERT_TRUE(frames->addSpriteFramesWithFile(kDemo + "trimmed.plist"));
    SpriteFrame* trimmed = frames->getSpriteFrameByName("star_trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->getOriginalSize(), Size(120, 100));
    EXPECT_EQ(trimmed->getOffset(), Vec2(12, -8));
    auto* trimmedSprite = Sprite::createWithSpriteFrame(trimmed);
    EXPECT_EQ(trimmedSprite->getContentSize(), Size(120, 100));
    Vec2 corners[4], uv[4];
    trimmedSprite->getQuad(corners, uv);
    // The 80 × 80 picture sits centred in the 120 × 100 box, moved by the offset.
    EXPECT_EQ(corners[0], Vec2(20 + 12, 10 - 8));
    EXPECT_EQ(corners[3], Vec2(20 + 12 + 80, 10 - 8 + 80));

    frames->removeSpriteFramesFromFile(kDemo + "sheet.plist");
    EXPECT_EQ(frames->getSpriteFrameByName("button_normal.png"), nullptr);
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(kDemo + "sheet.plist"));
    EXPECT_NE(frames->getSpriteFrameByName("star_trimmed.png"), nullptr) << "the other sheet's frames stay";
    EXPECT_NE(frames->getSpriteFrameByName("square.png"), nullptr) << "the later sheet owns the shared name";
    EXPECT_EQ(sprite->getContentSize(), Size(80, 80)) << "a sprite keeps the frame it shows";
    EXPECT_NE(sprite->getTexture(), nullptr);
    sprite->release();

    EXPECT_FALSE(frames->addSpriteFramesWithFile(kDemo + "no-such.plist"));
}
