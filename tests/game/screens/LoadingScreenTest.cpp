// [Game][Screens] the loading screen: what it shows, its queues, the smoothed percentage, the
// frame lists registered in order once every image is in, and completion exactly once. With
// BQ_SCREEN_SHOTS set to a directory, the drawn screen is also written there as loading.png.
#include <chrono>
#include <thread>

#include "LoadResourceLayer.h"
#include "LoadingScene.h"
#include "ScreensFixture.h"
#include "support/DrawnFrame.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace bq::test {
namespace {

class LoadingScreen : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        fixtures = std::string(BQ_FIXTURES_DIR) + "/loading/";
        forgetFixtureSheets();
    }
    void TearDown() override {
        forgetFixtureSheets();
        ScreensFixture::TearDown();
    }
    void forgetFixtureSheets() {
        for (const char* sheet : {"first", "second"}) {
            engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(fixtures + sheet + ".plist");
            engine::TextureCache::getInstance()->removeTextureForKey(fixtures + sheet + ".png");
        }
    }
    // A layer on the running scene that counts its completions.
    LoadResourceLayer* makeLayer() {
        LoadResourceLayer* loader = LoadResourceLayer::create([this](engine::Ref*) { ++finished; });
        director->getRunningScene()->addChild(loader);
        return loader;
    }
    // Steps frames (giving the loading thread time between them) until `done` or 5 s of waiting.
    template <class Done>
    void stepUntil(Done done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::string fixtures;
    int finished = 0;
};

TEST_F(LoadingScreen, ShowsTheTitleAndTheEmptyBarOnBlack) {
    game->setSceneAfterLoading(kSceneGameplay);
    ASSERT_NE(open<LoadingScene>(kSceneLoading), nullptr);
    director->setClearColor({90, 140, 90, 255});
    DrawnFrame frame;
    ASSERT_TRUE(frame.draw([this] { step(); }, "BQ_SCREEN_SHOTS", "loading"));
    const std::vector<uint8_t>& pixels = frame.pixels;
    const int width = frame.width, height = frame.height;
    ASSERT_EQ(width, 768);
    // The share of lit pixels in a band of frame rows (frame y grows downwards).
    auto litShare = [&](int top, int bottom) {
        int lit = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
                lit += p[0] + p[1] + p[2] > 60;
            }
        return static_cast<double>(lit) / ((bottom - top) * width);
    };
    const int titleRow = static_cast<int>(height * (1 - 0.65)), barRow = height - 150 / 2;
    EXPECT_GT(litShare(titleRow - 20, titleRow + 20), 0.3) << "the title at 0.65 of the height";
    EXPECT_GT(litShare(barRow - 5, barRow + 5), 0.2) << "the empty bar 150 points up";
    EXPECT_EQ(litShare(0, 40), 0) << "black above the title, nothing of the backdrop shows";
    EXPECT_EQ(litShare(barRow - 120, barRow - 60), 0) << "black between the title and the bar";
}

TEST_F(LoadingScreen, AnEmptyQueueStillShowsTheTitleForTwoThirdsOfASecondThenContinuesOnce) {
    int levelsBuilt = 0;
    GameManager::registerScene(kSceneGameplay, [&levelsBuilt] {
        ++levelsBuilt;
        return engine::Scene::create();
    });
    game->setSceneAfterLoading(kSceneGameplay);  // a level queues nothing
    auto* loading = open<LoadingScene>(kSceneLoading);
    ASSERT_NE(loading, nullptr);
    LoadResourceLayer* loader = loading->getLoadResourceLayer();
    EXPECT_EQ(loader->getTotalCount(), 0);
    EXPECT_EQ(loader->getTargetPercent(), 100);
    EXPECT_EQ(loader->getPercentSpeed(), 150);
    EXPECT_EQ(loader->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(loader->getOpacity(), 255);
    int frames = 1;
    while (levelsBuilt == 0 && frames < 120) {
        step();
        ++frames;
    }
    EXPECT_EQ(levelsBuilt, 1);
    EXPECT_NEAR(frames / 60.0, 100.0 / 150, 2.5 / 60);
    step(60);
    EXPECT_EQ(levelsBuilt, 1) << "completion happens once";
}

TEST_F(LoadingScreen, TheTitlesQueueCountsSixEntriesAndTakesTheFirstStepAtOnce) {
    game->setSceneAfterLoading(kSceneMenu);
    auto* loading = engine::createAndInit<LoadingScene>();
    ASSERT_NE(loading, nullptr);
    LoadResourceLayer* loader = loading->getLoadResourceLayer();
    EXPECT_EQ(loader->getTotalCount(), 6);
    EXPECT_EQ(loader->getImages(),
              (std::vector<std::string>{"", "Menu0.png", "Menu1.png", "Menu2.png", "Menu3.png", "Menu4.png"}));
    EXPECT_EQ(loader->getPlists(),
              (std::vector<std::string>{"Menu0.plist", "Menu1.plist", "Menu2.plist", "Menu3.plist", "Menu4.plist"}));
    EXPECT_EQ(loader->getLoadedCount(), 1) << "the empty path is in at once";
    EXPECT_FLOAT_EQ(loader->getTargetPercent(), 100.0f / 6);
    EXPECT_EQ(loader->getPercentSpeed(), static_cast<int>(100.0f / 6 * 5));

    // Run for real: the title follows once the sheets are in.
    director->replaceScene(loading);
    stepUntil([this] { return titleLayer() != nullptr; });
    ASSERT_NE(titleLayer(), nullptr);
    for (const char* sheet : {"Menu0.plist", "Menu4.plist"})
        EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet)) << sheet;
}

TEST_F(LoadingScreen, FrameListsAreRegisteredInOrderOnlyAfterTheLastImage) {
    LoadResourceLayer* loader = makeLayer();
    loader->addImage("");
    loader->addPlist(fixtures + "first.plist", fixtures + "first.png");
    loader->addPlist(fixtures + "second.plist", fixtures + "second.png");
    auto* frames = engine::SpriteFrameCache::getInstance();
    loader->startLoad();
    bool sawPartial = false;
    stepUntil([&] {
        const bool allIn = loader->getLoadedCount() == 3;
        sawPartial = sawPartial || !allIn;
        EXPECT_EQ(frames->isSpriteFramesWithFileLoaded(fixtures + "first.plist"), allIn);
        EXPECT_EQ(frames->isSpriteFramesWithFileLoaded(fixtures + "second.plist"), allIn);
        return finished > 0;
    });
    EXPECT_TRUE(sawPartial) << "the images arrive on later frames";
    EXPECT_EQ(finished, 1);
    ASSERT_NE(frames->getSpriteFrameByName("first_only.png"), nullptr);
    ASSERT_NE(frames->getSpriteFrameByName("second_only.png"), nullptr);
    // Both lists name "shared.png": the one registered last, the second, owns it.
    EXPECT_EQ(frames->getSpriteFrameByName("shared.png")->getRectInPixels(), engine::Rect(8, 8, 6, 6));
}

TEST_F(LoadingScreen, CompletionWaitsForTheShownPercentageAndComesOnce) {
    LoadResourceLayer* loader = makeLayer();
    for (int i = 0; i < 4; ++i) loader->addImage("");
    // Every entry is in at once; the shown percentage still needs its 0.2 s.
    loader->startLoad();
    EXPECT_EQ(loader->getLoadedCount(), 4);
    EXPECT_EQ(loader->getTargetPercent(), 100);
    EXPECT_EQ(finished, 0);
    int frames = 0;
    while (finished == 0 && frames < 60) {
        step();
        ++frames;
        if (finished == 0) {
            EXPECT_LT(loader->getShownPercent(), 100);
        }
    }
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(frames / 60.0, 0.2, 2.5 / 60);
    EXPECT_GE(loader->getShownPercent(), 100);
    step(30);
    EXPECT_EQ(finished, 1);
}

TEST_F(LoadingScreen, StepsTooSmallForAWholeSpeedStillArriveAndFinish) {
    // 600 entries arriving one by one: each adds 1/6 %, less than the 0.2 % a speed of one whole
    // percent per second needs, so without a floor the shown percentage would never move.
    LoadResourceLayer* loader = makeLayer();
    for (int i = 0; i < 600; ++i) loader->addImage("queued.png");  // resource-check: ignore
    for (int entry = 0; entry < 600; ++entry) {
        loader->loadingCallBack(nullptr);
        ASSERT_GE(loader->getPercentSpeed(), 1) << "entry " << entry;
        for (int i = 0; i < 60 && loader->getPercentSpeed() != 0 && finished == 0; ++i) step();
        ASSERT_EQ(loader->getPercentSpeed() == 0 || finished > 0, true) << "entry " << entry << " was shown";
    }
    for (int i = 0; i < 60 && finished == 0; ++i) step();
    EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace bq::test
