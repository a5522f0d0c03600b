// The start-up over the real asset pack, background and foreground, and the random sequence
// every launch draws.
#include <cstdlib>

#include "AppDelegate.h"
#include "Lib/AnimatePacker.h"
#include "engine/Animation.h"
#include "engine/Armature.h"
#include "engine/AudioEngine.h"
#include "engine/Settings.h"
#include "engine/SpriteFrameCache.h"
#include "screens/MenuScene.h"
#include "screens/PopSignIn.h"
#include "support/RulesFixture.h"

namespace bq::test {
namespace {

// Runs the game's real start-up inside a test. That start-up fills singletons which outlive the
// fixture, so SetUp and TearDown both clean them, and launch can be called twice in one test to
// imitate closing and reopening the game.
class AppDelegateTest : public RulesFixture {
protected:
    void SetUp() override {
        RulesFixture::SetUp();
        useResources(BQ_RESOURCES_DIR);
        AnimatePacker::resetForTests();
        auto backend = std::make_unique<engine::NullAudioBackend>();
        audio = backend.get();
        engine::AudioEngine::setBackend(std::move(backend));
    }
    void TearDown() override {
        // These are the files behind the ten armatures that the start-up test looks up. An
        // armature added to the start-up needs its file here too, or its data stays loaded for the
        // tests that follow.
        for (const char* file : {"DogAnim.ExportJson", "PandaAnim.ExportJson", "PigAnim.ExportJson",
                                 "SquirrelAnim.ExportJson", "FrogAnim.ExportJson", "PenguinAnim.ExportJson",
                                 "BombAnim.ExportJson", "ColorAnim.ExportJson", "LineAnim.ExportJson",
                                 "FocusAnim.ExportJson"}) {
            engine::ArmatureDataManager::getInstance()->removeArmatureFileInfo(file);
        }
        AnimatePacker::resetForTests();
        engine::AnimationCache::getInstance()->removeAllAnimations();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::AudioEngine::setBackend(std::make_unique<engine::NullAudioBackend>());
        MenuScene::setAccount(nullptr);  // start-up installs the game's account client
        RulesFixture::TearDown();
    }
    // A new launch of the game over the same data directory.
    bool launch() {
        // Dropping the managers forces the start-up to build them again from disk. The save file
        // and the settings are left alone, which is what lets a second launch find the progress of
        // the first.
        LevelManager::resetForTests();
        GameManager::resetForTests();
        AnimatePacker::resetForTests();
        director->reset();
        return app.applicationDidFinishLaunching();
    }
    // Takes numbers from the process-wide lrand48 sequence, so each call moves it on and a second
    // call without reseeding gives the numbers that follow.
    static std::vector<long> draws(int count) {
        std::vector<long> values;
        for (int i = 0; i < count; ++i) values.push_back(lrand48());
        return values;
    }
    AppDelegate app;
    engine::NullAudioBackend* audio = nullptr;
};

TEST_F(AppDelegateTest, AsksForAFullDrawingSurface) {
    app.initGLContextAttrs();
    const GLContextAttrs& attrs = AppDelegate::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
}

TEST_F(AppDelegateTest, StartUpSetsUpTheScreenTheArtAndTheProgress) {
    director->setFrameSize(900, 1600);
    // A deliberately wrong design size, so the checks below pass only if the start-up sets its
    // own.
    director->setDesignResolutionSize(100, 100, engine::ResolutionPolicy::FIXED_WIDTH);
    ASSERT_TRUE(launch());

    EXPECT_EQ(director->getDesignResolutionSize(), engine::Size(1536, 2048));
    EXPECT_FLOAT_EQ(director->getVisibleSize().width, 1536);
    // The width is fixed at 1536 and the height follows the frame's shape: 1600 * 1536 / 900 is
    // about 2730.7, more than the 2048 of the design size.
    EXPECT_FLOAT_EQ(director->getVisibleSize().height, 1600 * 1536 / 900.0f);
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60);
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{"hd/", "anims/"}));

    // Sheets, frame animations and armatures.
    EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("coin_anim_0.png"), nullptr);
    EXPECT_NE(AnimatePacker::getInstance()->getAnimate("anim_coin"), nullptr);
    EXPECT_NE(AnimatePacker::getInstance()->getAnimate("anim_lamp"), nullptr);
    for (const char* armature : {"PigAnim", "PandaAnim", "DogAnim", "SquirrelAnim", "PenguinAnim", "FrogAnim",
                                 "BombAnim", "ColorAnim", "LineAnim", "FocusAnim"}) {
        EXPECT_NE(engine::ArmatureDataManager::getInstance()->getArmatureData(armature), nullptr) << armature;
    }

    // Levels and a fresh game on disk; both sound switches off on a fresh install.
    LevelManager* levels = LevelManager::getInstance();
    EXPECT_GT(levels->getLevelCount(), 0);
    // Levels are indexed from 0 while their ids start at 1.
    EXPECT_EQ(levels->getLevelData(0).id, 1);
    EXPECT_EQ(readSaveFile().size(), 820u);
    EXPECT_FALSE(levels->getIsMusic());
    EXPECT_FALSE(levels->getIsEffect());

    // The title screen is up, with the account's sign-in dialog.
    EXPECT_EQ(GameManager::getInstance()->getCurrentSceneId(), 0);
    auto* title = dynamic_cast<MenuScene*>(director->getRunningScene());
    ASSERT_NE(title, nullptr);
    EXPECT_NE(dynamic_cast<PopSignIn*>(title->getSignInPopup()), nullptr);
}

TEST_F(AppDelegateTest, StartUpReadsTheSoundSwitchesAndShowsTheMainMenu) {
    // The two switches get opposite values, so a start-up that mixed up the keys would fail.
    engine::Settings::getInstance()->setBoolForKey("ismusic", true);
    engine::Settings::getInstance()->setBoolForKey("iseffect", false);
    ASSERT_TRUE(launch());
    EXPECT_TRUE(LevelManager::getInstance()->getIsMusic());
    EXPECT_FALSE(LevelManager::getInstance()->getIsEffect());
    EXPECT_EQ(GameManager::getInstance()->getCurrentSceneId(), 0);
    // A new GameManager starts on scene number 3, so the switch to the menu, number 0, leaves 3 as
    // the previous one.
    EXPECT_EQ(GameManager::getInstance()->getPreviousSceneId(), 3);
    EXPECT_NE(dynamic_cast<MenuScene*>(director->getRunningScene()), nullptr);
}

TEST_F(AppDelegateTest, ProgressSurvivesARelaunch) {
    ASSERT_TRUE(launch());
    LevelManager::getInstance()->playLevel(4);
    LevelManager::getInstance()->addCoin(321);
    ASSERT_TRUE(launch());
    // This is read from the manager built by the second launch, so the values must have come
    // through the save file.
    strSaveData record = LevelManager::getInstance()->getSaveData();
    // A fresh game starts with 1000 coins, and 1000 + 321 = 1321.
    EXPECT_EQ(record.currcoin, 1321);
    EXPECT_EQ(record.playableid, 4);
    EXPECT_EQ(record.lastplay, 4);
}

TEST_F(AppDelegateTest, MusicSwitchedOffStaysSilentAfterTheAppComesBack) {
    ASSERT_TRUE(launch());
    GameManager* game = GameManager::getInstance();
    // A fresh install has music switched off, and playBackground would then start no track to test
    // with.
    LevelManager::getInstance()->setIsMusic(true);
    game->playBackground(kMusicMenus);
    int music = game->getBackgroundAudioId();
    game->switchMusic(false);
    // Without this check the test could pass on a track that was not paused before the trip to the
    // background.
    ASSERT_EQ(engine::AudioEngine::getState(music), engine::AudioState::PAUSED);
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    // Coming back must resume what the background paused, but not a track the player had switched
    // off.
    EXPECT_EQ(engine::AudioEngine::getState(music), engine::AudioState::PAUSED);
    game->switchMusic(true);
    EXPECT_EQ(engine::AudioEngine::getState(music), engine::AudioState::PLAYING);
}

TEST_F(AppDelegateTest, BackgroundPausesEverythingAndForegroundResumes) {
    ASSERT_TRUE(launch());
    RecordingCloud cloud;
    LevelManager::getInstance()->setProgressCloud(&cloud);
    // Played straight through the engine, because the sound switches are off on a fresh install
    // and GameManager would refuse.
    int music = engine::AudioEngine::play2d(kMusicMenus, true);
    int effect = engine::AudioEngine::play2d("sounds/coin_0.mp3");

    app.applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(engine::AudioEngine::getState(music), engine::AudioState::PAUSED);
    EXPECT_EQ(engine::AudioEngine::getState(effect), engine::AudioState::PAUSED);
    // The frame counter has to stand still while the director is stopped, even though the test
    // keeps stepping it.
    uint64_t frames = director->getTotalFrames();
    step(5);
    EXPECT_EQ(director->getTotalFrames(), frames);

    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(engine::AudioEngine::getState(music), engine::AudioState::PLAYING);
    EXPECT_EQ(cloud.exchangeChecks, 0);  // not signed in

    // The same round trip again, now signed in. The count of 1 below belongs to this return alone,
    // since the first one left it at 0.
    GameManager::getInstance()->isSignedIn = true;
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_EQ(cloud.exchangeChecks, 1);
}

TEST_F(AppDelegateTest, EveryLaunchDrawsTheSameRandomNumbers) {
    ASSERT_TRUE(launch());
    std::vector<long> first = draws(8);
    // Moves the generator to another place, so equal draws can come only from the start-up seeding
    // it again.
    srand48(12345);  // whatever ran before the next launch
    ASSERT_TRUE(launch());
    std::vector<long> second = draws(8);
    EXPECT_EQ(first, second);
    // Pins the sequence itself: the numbers after a start-up are the first ones of seed 0. A
    // start-up step that drew a number after the seeding would shift them and fail here.
    srand48(0);
    EXPECT_EQ(first, draws(8));
}

} // namespace
} // namespace bq::test
