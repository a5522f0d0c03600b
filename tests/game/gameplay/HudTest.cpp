// [Game][Hud] power mode, colour targets and the power bar's end.
#include "engine/ProgressTimer.h"
#include "gameplay/HudTags.h"
#include "support/GameplayFixture.h"

namespace bq::test {
namespace {

// Drives the HUD through the level data: the tests count up power, pets or score, step the frames,
// and read the bar, lamps, check marks and music that follow. The level clock stands still until
// startTicking, so the timed checks come after it. Calling onGameOver directly stops the clock
// again without playing a level to its end.
class Hud : public GameplayFixture {
protected:
    engine::ProgressTimer* powerBar() const { return dynamic_cast<engine::ProgressTimer*>(layer->getHud()->getChildByTag(kPowerBarTag)); }
    void fillPower() {
        // Thirty calls make 50 % in the energy test below, so sixty fill the bar and the 61st goes
        // one beyond.
        for (int i = 0; i < 61; ++i) levels->countUpPower();
    }
};

TEST_F(Hud, PowerModeLightsTheLampsAndDrainsOverTenSecondsOfRunningTime) {
    startLevel(level(0, 1, 20));
    startTicking();
    fillPower();
    step();
    EXPECT_TRUE(layer->getHud()->getLampNode()->isVisible());
    EXPECT_TRUE(GameManager::getInstance()->isLampMusic);
    EXPECT_EQ(audio->history().back().file, "sounds/bg_happy_whistler.mp3");
    EXPECT_TRUE(audio->history().back().loop);
    // A full bar lasts ten seconds, so five leave half of it; the next 5.2 carry the mode past its
    // end with a small margin.
    stepFor(5);
    EXPECT_NEAR(powerBar()->getPercentage(), 50, 2);
    stepFor(5.2f);
    EXPECT_FALSE(levels->getCurrentData().powerFull);
    EXPECT_EQ(levels->getCurrentData().power, 0);
    // The power data is already reset here; one more frame is allowed for the lamps and the music
    // to follow it.
    step();
    EXPECT_FALSE(layer->getHud()->getLampNode()->isVisible());
    EXPECT_EQ(audio->history().back().file, "sounds/bg_heads_or_tails.mp3");
}

TEST_F(Hud, PowerBarStandsStillWhileTheLevelIsWon) {
    startLevel(level(0, 1, 20, 50));
    startTicking();
    fillPower();
    stepFor(3);
    // About 70 % is left at this point. Three more seconds of draining would take off about 30, so
    // a tolerance of 1 still tells a halted bar from a running one.
    float before = powerBar()->getPercentage();
    levels->countUpScore(100);  // the target is reached
    stepFor(3);
    EXPECT_NEAR(powerBar()->getPercentage(), before, 1);
}

TEST_F(Hud, ColourTargetCheckMarksPlayTheirSoundOnlyWhileNotPaused) {
    strMapData map = level(1, 1, 20);
    map.totalneededpetcolor = 3;  // the third stays open, so the level is not won meanwhile
    map.petcolor[0] = kPetColorDog;
    map.petcolor[1] = kPetColorFrog;
    map.petcolor[2] = kPetColorPenguin;
    map.neededcolor[0] = 1;
    map.neededcolor[1] = 1;
    map.neededcolor[2] = 5;
    startLevel(map);
    startTicking();
    HudLayer* hud = layer->getHud();
    levels->countUpPet(kPetColorDog);
    step();
    // Check marks and count labels are tagged with a base plus the target's index: 0 is the dog, 1
    // the frog.
    EXPECT_TRUE(hud->getChildByTag(kCheckTagBase)->isVisible());
    EXPECT_FALSE(hud->getChildByTag(kColourCountTagBase)->isVisible());
    EXPECT_EQ(playedCount("sounds/game_complete_label.mp3"), 1);
    hud->onGameOver(0);  // paused clock: the second mark comes silently
    levels->countUpPet(kPetColorFrog);
    step();
    EXPECT_TRUE(hud->getChildByTag(kCheckTagBase + 1)->isVisible());
    EXPECT_EQ(playedCount("sounds/game_complete_label.mp3"), 1);
}

TEST_F(Hud, EnergyFliesToTheFilledEndOfThePowerBar) {
    startLevel(level(0, 1, 20));
    startTicking();
    engine::ProgressTimer* bar = powerBar();
    ASSERT_NE(bar, nullptr);
    float width = bar->getContentSize().width;
    for (int i = 0; i < 30; ++i) levels->countUpPower();  // 50 %
    step();
    engine::Vec2 end = layer->getHud()->getProcessPos();
    // The bar's position is its centre, so a half-full bar ends exactly there and a full one half
    // a width further right.
    EXPECT_NEAR(end.x, bar->getPositionX(), 1e-3);
    for (int i = 0; i < 30; ++i) levels->countUpPower();  // 100 %
    step();
    EXPECT_NEAR(layer->getHud()->getProcessPos().x, bar->getPositionX() + width / 2, 1e-3);
    EXPECT_FLOAT_EQ(layer->getHud()->getProcessPos().y, bar->getPositionY());
}

TEST_F(Hud, TheClockRunsOnlyAfterTheBoardStartsAndStopsWhenTheLevelEnds) {
    startLevel(level(0, 0, 30));
    stepFor(2);
    EXPECT_EQ(levels->getCurrentData().timeLeft, 30);
    startTicking();
    stepFor(2.5f);
    EXPECT_EQ(levels->getCurrentData().timeLeft, 27);  // 27.5 s left, truncated
    layer->getHud()->onGameOver(0);
    stepFor(2);
    // A clock still running would show 25 here: 25.5 s left, truncated.
    EXPECT_EQ(levels->getCurrentData().timeLeft, 27);
}

} // namespace
} // namespace bq::test
