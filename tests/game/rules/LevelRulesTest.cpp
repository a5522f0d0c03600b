// The counters, the win and game-over tests, stars, power, boosters, progress queries and sound
// switches of a level run.
#include <functional>

#include "engine/Settings.h"
#include "support/RulesFixture.h"

namespace bq::test {
namespace {

using LevelRulesTest = RulesFixture;

// Builds a level won by score. A timetype of 1 ends it by moves and 0 by time; totalstep is the
// starting amount for both counters, whichever one decides.
strMapData scoreLevel(int totalstep, int timetype, int neededscore) {
    strMapData map;
    map.id = 9;
    map.maptype = 0;
    map.timetype = timetype;
    map.totalstep = totalstep;
    map.neededscore = neededscore;
    return map;
}

// Builds a move level of 20 won by collecting colours. The three slots are filled whatever targets
// says, so a test can check that the slots beyond it do not affect the win.
strMapData colourLevel(int targets, std::array<int, 3> colours, std::array<int, 3> needed) {
    strMapData map;
    map.id = 9;
    map.maptype = 1;
    map.timetype = 1;
    map.totalstep = 20;
    map.totalneededpetcolor = targets;
    for (int i = 0; i < 3; ++i) {
        map.petcolor[i] = colours[i];
        map.neededcolor[i] = needed[i];
    }
    return map;
}

TEST_F(LevelRulesTest, StarsByScore) {
    struct Case { int level; int score; int stars; };
    // For the fixture's level at index 7 one star needs more than 4000 points, while two and three
    // start exactly at 6000 and 7000. Reaching the needed 5000 therefore still gives one star.
    const Case cases[] = {
        {0, 0, 3},     {6, 0, 3},     // the first seven levels always give three
        {7, 0, 0},     {7, 4000, 0},  {7, 4001, 1}, {7, 5000, 1}, {7, 5999, 1},
        {7, 6000, 2},  {7, 6999, 2},  {7, 7000, 3}, {7, 9000, 3}, {7, -20000, 0},
    };
    LevelManager* levels = startLevels();
    for (const Case& c : cases) {
        // Starts a new run with the score back at 0, so the scores of the cases do not add up.
        levels->playLevel(c.level);  // level 8 of the fixture needs 5000
        levels->countUpScore(c.score);
        EXPECT_EQ(levels->getCurrStar(), c.stars) << "level " << c.level << " score " << c.score;
    }
}

TEST_F(LevelRulesTest, CountersAndEndOfLevel) {
    // One row is a level, the moves made on it and the state expected afterwards. To add a rule,
    // add a row; the loop below does not need to change.
    struct Case {
        const char* name;
        strMapData map;
        std::function<void(LevelManager*)> play;
        // The two counters treat the lower end differently: moves may drop to -1, while time is
        // held at 0.
        int movesLeft, timeLeft, score;
        // A pet raises every slot with its colour. With slots 2, 2, 5 a single pet of colour 2
        // gives 1, 1, 0.
        std::array<int, 3> colours;
        // These are independent. A last move that reaches the target gives both over and won, so a
        // caller that wants the win to count has to ask for it too.
        bool over, won;
    };
    // A bonus step takes a tenth of the level's full time, rounded down but at least 1. From 25
    // seconds each step takes 2, so twelve steps leave 1 and the thirteenth stops at 0 instead of
    // -1. From 9 seconds a tenth rounds to 0, so each step takes 1 and two steps leave 7.
    const Case cases[] = {
        {"moves go below zero", scoreLevel(1, 1, 100),
         [](LevelManager* l) { l->countUpStep(); l->countUpStep(); }, -1, 1, 0, {0, 0, 0}, true, false},
        {"last move meets the target", scoreLevel(1, 1, 100),
         [](LevelManager* l) { l->countUpScore(60); l->countUpScore(40); l->countUpStep(); },
         0, 1, 100, {0, 0, 0}, true, true},
        {"nine more moves after running out", scoreLevel(1, 1, 100),
         [](LevelManager* l) { l->countUpStep(); l->addStep(9); }, 9, 1, 0, {0, 0, 0}, false, false},
        {"no moves left does not end a timed level", scoreLevel(30, 0, 100),
         [](LevelManager* l) { l->addStep(-30); }, 0, 30, 0, {0, 0, 0}, false, false},
        {"negative time is stored as 0", scoreLevel(30, 0, 100),
         [](LevelManager* l) { l->setPlayTime(-5); }, 30, 0, 0, {0, 0, 0}, true, false},
        {"15 more seconds", scoreLevel(30, 0, 100),
         [](LevelManager* l) { l->setPlayTime(0); l->setPlayTime(15); }, 30, 15, 0, {0, 0, 0}, false, false},
        {"no time left does not end a move level", scoreLevel(30, 1, 100),
         [](LevelManager* l) { l->setPlayTime(0); }, 30, 0, 0, {0, 0, 0}, false, false},
        {"bonus time step of a tenth", scoreLevel(25, 0, 100),
         [](LevelManager* l) { l->countUpTime(); }, 25, 23, 0, {0, 0, 0}, false, false},
        {"a level under 10 s takes a second a bonus step", scoreLevel(9, 0, 100),
         [](LevelManager* l) { l->countUpTime(); l->countUpTime(); }, 9, 7, 0, {0, 0, 0}, false, false},
        {"bonus time never goes below 0", scoreLevel(25, 0, 100),
         [](LevelManager* l) { for (int i = 0; i < 13; ++i) l->countUpTime(); }, 25, 0, 0, {0, 0, 0}, true, false},
        {"a pet counts for every target of its colour", colourLevel(3, {2, 2, 5}, {1, 1, 1}),
         [](LevelManager* l) { l->countUpPet(2); }, 20, 20, 0, {1, 1, 0}, false, false},
        {"unused targets count too", colourLevel(1, {0, 3, 3}, {1, 5, 5}),
         [](LevelManager* l) { l->countUpPet(3); l->countUpPet(1); }, 20, 20, 0, {0, 1, 1}, false, false},
        {"colour targets met", colourLevel(3, {2, 2, 5}, {2, 2, 1}),
         [](LevelManager* l) { l->countUpPet(2); l->countUpPet(5); l->countUpPet(2); }, 20, 20, 0, {2, 2, 1},
         false, true},
        {"only the used targets decide", colourLevel(2, {0, 1, 4}, {1, 1, 9}),
         [](LevelManager* l) { l->countUpPet(0); l->countUpPet(1); }, 20, 20, 0, {1, 1, 0}, false, true},
        {"no colour targets is won at once", colourLevel(0, {0, 0, 0}, {5, 5, 5}),
         [](LevelManager*) {}, 20, 20, 0, {0, 0, 0}, false, true},
        {"score one short of the target", scoreLevel(10, 1, 100),
         [](LevelManager* l) { l->countUpScore(99); }, 10, 10, 99, {0, 0, 0}, false, false},
    };
    LevelManager* levels = startLevels();
    for (const Case& c : cases) {
        // The level must be set before the reset, because the reset fills the move and time
        // counters from it.
        levels->setMapData(c.map);
        levels->resetCurrentData();
        c.play(levels);
        strCurrentData data = levels->getCurrentData();
        EXPECT_EQ(data.movesLeft, c.movesLeft) << c.name;
        EXPECT_EQ(data.timeLeft, c.timeLeft) << c.name;
        EXPECT_EQ(data.score, c.score) << c.name;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(data.colourCount[i], c.colours[i]) << c.name << " target " << i;
        EXPECT_EQ(levels->IsGameOver(), c.over) << c.name;
        EXPECT_EQ(levels->IsGameWin(), c.won) << c.name;
    }
}

TEST_F(LevelRulesTest, OtherTargetKindsCountAsWon) {
    LevelManager* levels = startLevels();
    // The target is far out of reach and the score is 0, so the win below can come only from the
    // map type.
    strMapData map = scoreLevel(10, 1, 1000000);
    map.maptype = 2;
    levels->setMapData(map);
    EXPECT_TRUE(levels->IsGameWin());
}

TEST_F(LevelRulesTest, PowerMeterFillsAtTheSixtyFirstCount) {
    LevelManager* levels = startLevels();
    levels->playLevel(0);
    struct Step { int count; int percent; };
    // Carries the count from one step to the next, so each entry gives a total: after 1, the entry
    // for 30 adds 29 more.
    int done = 0;
    for (Step step : {Step{1, 1}, Step{30, 50}, Step{59, 98}, Step{60, 100}}) {
        for (; done < step.count; ++done) levels->countUpPower();
        EXPECT_EQ(levels->getCurrentData().power, step.count);
        // The percentage is the count out of 60, rounded down: 1 gives 1, 30 gives 50 and 59 gives
        // 98.
        EXPECT_EQ(levels->getPowerPercent(), step.percent) << step.count;
        EXPECT_FALSE(levels->getCurrentData().powerFull) << step.count;
    }
    // Sixty counts already show 100 percent, but the full flag waits for one more. After that the
    // meter ignores further counts, so it stays at 61 and the percentage at 100.
    levels->countUpPower();
    EXPECT_TRUE(levels->getCurrentData().powerFull);
    EXPECT_EQ(levels->getCurrentData().power, 61);
    EXPECT_EQ(levels->getPowerPercent(), 100);
    for (int i = 0; i < 10; ++i) levels->countUpPower();
    EXPECT_EQ(levels->getCurrentData().power, 61);

    levels->resetPower();
    EXPECT_EQ(levels->getCurrentData().power, 0);
    EXPECT_FALSE(levels->getCurrentData().powerFull);
}

TEST_F(LevelRulesTest, PlayLevelStartsANewRun) {
    LevelManager* levels = startLevels();
    levels->playLevel(1);
    // Every part of the run is moved away from its starting value first, so a field that playLevel
    // forgot to reset would show.
    for (int i = 0; i < 61; ++i) levels->countUpPower();
    levels->countUpScore(500);
    levels->countUpPet(2);
    levels->countUpStep();
    const bool chosen[4] = {true, true, true, true};
    levels->setItemSelecteds(chosen);
    levels->playLevel(1);
    strCurrentData data = levels->getCurrentData();
    EXPECT_EQ(data.score, 0);
    EXPECT_EQ(data.power, 0);
    EXPECT_FALSE(data.powerFull);
    EXPECT_EQ(data.colourCount[0], 0);
    // Back to the level's full 25 moves, although one had been used.
    EXPECT_EQ(data.movesLeft, 25);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(levels->getItemSelecteds()[i]) << i;
}

TEST_F(LevelRulesTest, BoostersOfTheRun) {
    LevelManager* levels = startLevels();
    levels->playLevel(0);
    // Choosing a booster of the first two gives it 2 uses for the run, and leaving it out gives 0.
    // The last two are only on or off.
    const bool chosen[4] = {true, false, true, false};
    levels->setItemSelecteds(chosen);
    EXPECT_EQ(levels->getCurrItems()[0], 2);
    EXPECT_EQ(levels->getCurrItems()[1], 0);
    EXPECT_TRUE(levels->getItemSelecteds()[2]);
    EXPECT_FALSE(levels->getItemSelecteds()[3]);

    levels->useItem(0);
    levels->useItem(1);  // none left: stays 0
    // Only indexes 0 and 1 have uses to spend. Other numbers, negative or too large, are ignored
    // and leave both counts alone.
    levels->useItem(2);  // not a dragged booster
    levels->useItem(-1);
    levels->useItem(7);
    EXPECT_EQ(levels->getCurrItems()[0], 1);
    EXPECT_EQ(levels->getCurrItems()[1], 0);
    // One use is left, so the second of these calls finds none and the count stops at 0.
    levels->useItem(0);
    levels->useItem(0);
    EXPECT_EQ(levels->getCurrItems()[0], 0);

    levels->setItemSelecteds(chosen);
    // Clears the choices but leaves the uses handed out for them, so the two must not be taken as
    // one state.
    levels->resetItemSelected();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(levels->getItemSelecteds()[i]) << i;
    EXPECT_EQ(levels->getCurrItems()[0], 2);  // uses are not cleared
}

TEST_F(LevelRulesTest, UnlockingABoosterIsSaved) {
    LevelManager* levels = startLevels();
    levels->activeItem(2);
    levels->activeItem(4);  // no such booster
    levels->activeItem(-1);
    EXPECT_TRUE(levels->getSaveData().items[2]);
    std::vector<uint8_t> file = readSaveFile();
    // Has to be an ASSERT, since the lines below index into the file.
    ASSERT_EQ(file.size(), 820u);
    EXPECT_EQ(file[816], 0);
    // The booster flags are single bytes from offset 816, so booster 2 is at 818. Four of them end
    // the file at 820 bytes.
    EXPECT_EQ(file[818], 1);
    EXPECT_TRUE(restart()->getSaveData().items[2]);
}

TEST_F(LevelRulesTest, ProgressQueries) {
    // The save is built by hand, byte by byte, so the queries are checked against the file layout
    // and not against the game's own writer.
    std::vector<uint8_t> image(820, 0);
    putIntAt(image, 4, 1000);
    putIntAt(image, 12, 22);  // playableid
    const int stars[][2] = {{0, 3}, {5, 2}, {19, 1}, {20, 3}, {21, 1}, {22, 2}, {40, 3}, {99, 1}};
    // Stars are four-byte numbers from offset 416, one per level: level 5 is at 436 and level 99,
    // the last, at 812.
    for (auto [index, count] : stars) putIntAt(image, 416 + 4 * index, count);
    writeSaveFile(image);
    LevelManager* levels = restart();

    EXPECT_EQ(levels->getStar(5), 2);
    EXPECT_EQ(levels->getStar(-1), 0);
    EXPECT_EQ(levels->getStar(100), 0);
    // A chapter is 20 levels. Chapter 0 covers levels 0 to 19 with 3 + 2 + 1 = 6 stars, and
    // chapter 1 covers 20 to 39 with 3 + 1 + 2 = 6. Chapter 5 would start at level 100, past the
    // end, and gives 0.
    EXPECT_EQ(levels->getChapterStar(0), 6);
    EXPECT_EQ(levels->getChapterStar(1), 6);
    EXPECT_EQ(levels->getChapterStar(2), 3);
    EXPECT_EQ(levels->getChapterStar(4), 1);
    EXPECT_EQ(levels->getChapterStar(5), 0);
    // The sum stops below the highest open level: 3 + 2 + 1 + 3 + 1 = 10.
    EXPECT_EQ(levels->getTotalStar(), 10);  // levels 0 to 21; 22 itself is not counted
    EXPECT_TRUE(levels->getMapLevelPlayable(22));
    EXPECT_FALSE(levels->getMapLevelPlayable(23));
}

// The highest open level is 0 here and the total counts only the levels below it, so even the 3
// stars stored for level 0 are left out.
TEST_F(LevelRulesTest, TotalStarsWithOnlyTheFirstLevelOpenIsZero) {
    std::vector<uint8_t> image(820, 0);
    putIntAt(image, 416, 3);
    writeSaveFile(image);
    EXPECT_EQ(restart()->getTotalStar(), 0);
}

TEST_F(LevelRulesTest, PlayLevelOpensLevelsBeyondTheHighestOnly) {
    LevelManager* levels = startLevels();
    levels->playLevel(0);
    EXPECT_FALSE(levels->getIsNewLevelUnlocked());
    // Starting a level above the highest open one opens it directly, without levels 1 and 2 having
    // been played.
    levels->playLevel(3);
    EXPECT_TRUE(levels->getIsNewLevelUnlocked());
    EXPECT_EQ(levels->getSaveData().playableid, 3);
    // Cleared by hand so that the next check shows that replaying a lower level does not raise the
    // flag again.
    levels->setIsNewLevelUnlocked(false);
    levels->playLevel(2);
    EXPECT_FALSE(levels->getIsNewLevelUnlocked());
    EXPECT_EQ(levels->getSaveData().playableid, 3);
    EXPECT_EQ(levels->getSaveData().lastplay, 2);
    // Each start is saved.
    std::vector<uint8_t> file = readSaveFile();
    // Offset 8 holds the level played last and offset 12 the highest open one, so going back to
    // level 2 changes only the first.
    EXPECT_EQ(intAt(file, 8), 2);
    EXPECT_EQ(intAt(file, 12), 3);
}

TEST_F(LevelRulesTest, CoinsCollectedInPlayWaitForTheNextSave) {
    LevelManager* levels = startLevels();
    levels->countUpCoin();
    levels->countUpCoin();
    EXPECT_EQ(levels->getSaveData().currcoin, 1002);
    // countUpCoin changes the balance in memory only; the file still has the starting 1000 until
    // something saves.
    EXPECT_EQ(intAt(readSaveFile(), 4), 1000);
    // addCoin saves at once. 1002 - 1500 would be -498, which is held at 0.
    levels->addCoin(-1500);
    // Spending more than the balance leaves none: a negative balance is never saved (the next
    // start would refuse it as implausible).
    EXPECT_EQ(levels->getSaveData().currcoin, 0);
    EXPECT_EQ(intAt(readSaveFile(), 4), 0);
}

TEST_F(LevelRulesTest, CoinsSaturateInsteadOfOverflowing) {
    LevelManager* levels = startLevels();
    // The balance is 1000, so a plain 32-bit sum would overflow; it is held at the largest value
    // instead.
    levels->addCoin(INT32_MAX);
    EXPECT_EQ(levels->getSaveData().currcoin, INT32_MAX);
    levels->countUpCoin();
    EXPECT_EQ(levels->getSaveData().currcoin, INT32_MAX);
    // INT32_MAX + INT32_MIN is -1, just below zero, so this too ends at 0.
    levels->addCoin(INT32_MIN);
    EXPECT_EQ(levels->getSaveData().currcoin, 0);
    EXPECT_EQ(intAt(readSaveFile(), 4), 0);
}

TEST_F(LevelRulesTest, SoundSwitches) {
    LevelManager* levels = startLevels();
    // Until the start-up reads the store, both are on.
    EXPECT_TRUE(levels->getIsMusic());
    EXPECT_TRUE(levels->getIsEffect());
    // A fresh install has neither key: both off.
    levels->loadSoundSwitches();
    EXPECT_FALSE(levels->getIsMusic());
    EXPECT_FALSE(levels->getIsEffect());

    levels->setIsMusic(true);
    EXPECT_TRUE(levels->getIsMusic());
    // Reloading before the check makes the value come from the store and not from what the setter
    // left in memory.
    engine::Settings::getInstance()->reload();
    EXPECT_TRUE(engine::Settings::getInstance()->getBoolForKey("ismusic", false));
    LevelManager* next = restart();
    // Needed because the new manager starts with both switches on, which would hide a music
    // setting that was not saved.
    next->loadSoundSwitches();
    EXPECT_TRUE(next->getIsMusic());
    EXPECT_FALSE(next->getIsEffect());
    // Both switches are turned the other way round, so the last checks cannot pass on the values
    // stored before.
    next->setIsEffect(true);
    next->setIsMusic(false);
    engine::Settings::getInstance()->reload();
    next->loadSoundSwitches();
    EXPECT_FALSE(next->getIsMusic());
    EXPECT_TRUE(next->getIsEffect());
}

} // namespace
} // namespace bq::test
