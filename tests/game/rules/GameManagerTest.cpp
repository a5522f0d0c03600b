// Scene switching by number.
#include "engine/Scene.h"
#include "support/RulesFixture.h"

namespace bq::test {
namespace {

// Counts the scenes built and destroyed; init fails on request.
class CountedScene : public engine::Scene {
public:
    // Static, because the factories build the scenes out of the test's reach. The values therefore
    // carry over between tests, and SetUp has to reset them.
    static inline int built = 0;
    static inline int destroyed = 0;
    static inline bool failInit = false;
    CountedScene() { ++built; }
    ~CountedScene() override { ++destroyed; }
    // With failInit set, Scene::init is not called at all and creation fails.
    bool init() override { return !failInit && Scene::init(); }
    static engine::Scene* create() { return engine::createAndInit<CountedScene>(); }
};

class GameManagerTest : public RulesFixture {
protected:
    void SetUp() override {
        RulesFixture::SetUp();
        CountedScene::built = CountedScene::destroyed = 0;
        CountedScene::failInit = false;
    }
};

// The numbers that a new manager reports before any switch. Other tests rely on them, for example
// when they expect 3 as the previous scene after the first switch.
TEST_F(GameManagerTest, StartsOnTheLoadingSceneNumber) {
    GameManager* game = GameManager::getInstance();
    EXPECT_EQ(game->getCurrentSceneId(), 3);
    EXPECT_EQ(game->getPreviousSceneId(), 0);
    EXPECT_EQ(game->getSceneAfterLoading(), 0);
    EXPECT_FALSE(game->isSignedIn);
    EXPECT_FALSE(game->isLampMusic);
    EXPECT_FALSE(game->getIsBackgroundPlaying());
    EXPECT_EQ(game->getBackgroundAudioId(), 0);
}

TEST_F(GameManagerTest, SwitchBuildsAFreshSceneAndReplacesTheRunningOne) {
    GameManager::registerScene(1, &CountedScene::create);
    GameManager* game = GameManager::getInstance();
    game->runSceneWithID(1);
    // The numbers change during the call, but with a scene already running the new one takes over
    // only at the next step.
    EXPECT_EQ(game->getCurrentSceneId(), 1);
    EXPECT_EQ(game->getPreviousSceneId(), 3);
    step();
    engine::Scene* first = director->getRunningScene();
    EXPECT_NE(first, scene);
    EXPECT_NE(dynamic_cast<CountedScene*>(first), nullptr);

    game->runSceneWithID(1);
    step(2);
    EXPECT_NE(director->getRunningScene(), first);
    // Asking for the number already shown builds a second scene instead of keeping the first.
    EXPECT_EQ(CountedScene::built, 2);
    EXPECT_EQ(CountedScene::destroyed, 1);  // the replaced one is released
    EXPECT_EQ(game->getPreviousSceneId(), 1);
}

TEST_F(GameManagerTest, FirstSceneRunsAtOnce) {
    // With no running scene there is nothing to replace, so the new scene is up without a step.
    director->reset();
    ASSERT_EQ(director->getRunningScene(), nullptr);
    GameManager::registerScene(0, &CountedScene::create);
    GameManager::getInstance()->runSceneWithID(0);
    EXPECT_NE(dynamic_cast<CountedScene*>(director->getRunningScene()), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getCurrentSceneId(), 0);
}

TEST_F(GameManagerTest, SceneThatCannotBeShownLeavesTheCurrentOne) {
    GameManager::registerScene(1, &CountedScene::create);
    // The factory sets the flag itself and nothing clears it within the test, so this case must
    // stay last in the list: after it, scene 1 could not be built either.
    GameManager::registerScene(4, [] { CountedScene::failInit = true; return CountedScene::create(); });
    GameManager* game = GameManager::getInstance();
    game->runSceneWithID(1);
    step();
    engine::Scene* shown = director->getRunningScene();

    struct Case { const char* name; int id; };
    for (Case c : {Case{"unknown number", 7}, Case{"negative number", -1}, Case{"no scene yet", 2},
                   Case{"init fails", 4}}) {
        // Goes through a successful switch each time, because a refused one could otherwise hide
        // behind numbers left by the case before.
        game->runSceneWithID(1);  // previous = current = 1 before each case
        step();
        shown = director->getRunningScene();
        game->runSceneWithID(c.id);
        step();
        EXPECT_EQ(game->getCurrentSceneId(), 1) << c.name;
        EXPECT_EQ(game->getPreviousSceneId(), 1) << c.name;
        EXPECT_EQ(director->getRunningScene(), shown) << c.name;
    }
    // Six scenes are built: one before the loop, one per case and the one whose init fails. Four
    // are replaced and the failed one is dropped, so 6 - 5 = 1 is left.
    EXPECT_EQ(CountedScene::built - CountedScene::destroyed, 1);  // the failed one was destroyed
}

TEST_F(GameManagerTest, FailedSwitchForgetsThePreviousNumber) {
    GameManager* game = GameManager::getInstance();
    game->runSceneWithID(7);
    EXPECT_EQ(game->getCurrentSceneId(), 3);
    // It was 0 before the call. A refused switch keeps the current number but has already copied
    // it into the previous one, and does not put the old value back.
    EXPECT_EQ(game->getPreviousSceneId(), 3);
}

TEST_F(GameManagerTest, FactoriesOutliveTheManager) {
    GameManager::registerScene(2, &CountedScene::create);
    GameManager::registerScene(9, &CountedScene::create);  // not a scene number: ignored
    // The factories are kept outside the manager instance, so they survive its reset and go only
    // with clearSceneFactories.
    GameManager::resetForTests();
    EXPECT_TRUE(GameManager::hasScene(2));
    EXPECT_FALSE(GameManager::hasScene(9));
    GameManager::getInstance()->runSceneWithID(2);
    EXPECT_EQ(GameManager::getInstance()->getCurrentSceneId(), 2);
    GameManager::clearSceneFactories();
    EXPECT_FALSE(GameManager::hasScene(2));
}

} // namespace
} // namespace bq::test
