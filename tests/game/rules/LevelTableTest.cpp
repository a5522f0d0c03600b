// The level table read from "maps.plist" and the level installed by playLevel.
#include "support/RulesFixture.h"

namespace bq::test {
namespace {

using LevelTableTest = RulesFixture;

TEST_F(LevelTableTest, IntegerAndStringElementsReadTheSame) {
    LevelManager* levels = startLevels();
    strMapData first = levels->getLevelData(0);   // integer elements
    strMapData second = levels->getLevelData(1);  // string elements
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.totalstep, 20);
    EXPECT_EQ(first.maptype, 0);
    EXPECT_EQ(first.timetype, 1);
    EXPECT_EQ(first.totalpetcolor, 4);
    EXPECT_EQ(first.totalpet, 40);
    EXPECT_EQ(first.starscore, 7);
    EXPECT_EQ(first.neededscore, 5000);
    EXPECT_EQ(first.traptype, 1);
    EXPECT_EQ(first.trapcount, 2);

    EXPECT_EQ(second.id, 2);
    EXPECT_EQ(second.totalstep, 25);
    EXPECT_EQ(second.maptype, 1);
    EXPECT_EQ(second.timetype, 0);
    EXPECT_EQ(second.totalpetcolor, 5);
    EXPECT_EQ(second.totalpet, 45);
    EXPECT_EQ(second.starscore, 0);  // the key is missing
    EXPECT_EQ(second.neededscore, 3000);
    EXPECT_EQ(second.totalneededpetcolor, 2);
    EXPECT_EQ(second.petcolor[0], 2);
    EXPECT_EQ(second.petcolor[1], 2);
    EXPECT_EQ(second.petcolor[2], 5);
    EXPECT_EQ(second.neededcolor[0], 10);
    EXPECT_EQ(second.neededcolor[1], 12);
    EXPECT_EQ(second.neededcolor[2], 3);
    EXPECT_EQ(second.traptype, 2);
    EXPECT_EQ(second.trapcount, 1);
}

TEST_F(LevelTableTest, SizeAboveTheTableIsCutTo100) {
    LevelManager* levels = startLevels();
    EXPECT_EQ(levels->getLevelCount(), 100);
    strMapData last = levels->getLevelData(99);
    EXPECT_EQ(last.id, 100);
    EXPECT_EQ(last.totalstep, 9);
    // Level 101 has nowhere to go and is never read.
    EXPECT_EQ(levels->getLevelData(100).id, 0);
    for (int i = 0; i < kMaxLevels; ++i) EXPECT_NE(levels->getLevelData(i).totalstep, 77) << i;
}

TEST_F(LevelTableTest, LevelWithoutDictionaryReadsAsZeros) {
    strMapData absent = startLevels()->getLevelData(4);
    EXPECT_EQ(absent.id, 5);
    EXPECT_EQ(absent.totalstep, 0);
    EXPECT_EQ(absent.neededscore, 0);
    EXPECT_EQ(absent.totalpet, 0);
}

TEST_F(LevelTableTest, MissingFileGivesAnEmptyTable) {
    resetManagers();
    useResources(dataDir);  // no maps.plist there
    LevelManager* levels = startLevels();
    EXPECT_EQ(levels->getLevelCount(), 0);
    EXPECT_EQ(levels->getLevelData(0).id, 0);
    levels->playLevel(3);
    EXPECT_EQ(levels->getMapData().totalstep, 0);
    EXPECT_EQ(levels->getCurrMapId(), 3);
}

TEST_F(LevelTableTest, PlayLevelInstallsTheLevelAndItsLimits) {
    LevelManager* levels = startLevels();
    levels->playLevel(1);
    strMapData current = levels->getMapData();
    EXPECT_EQ(current.id, 2);
    EXPECT_EQ(current.neededscore, 3000);
    strCurrentData counters = levels->getCurrentData();
    EXPECT_EQ(counters.movesLeft, 25);
    EXPECT_EQ(counters.timeLeft, 25);
    EXPECT_EQ(levels->getCurrMapId(), 1);
}

// Indexes outside the table never reach past it: they are kept to the first or last level.
TEST_F(LevelTableTest, PlayLevelOutsideTheTableStaysInside) {
    struct Case { int index; int expectedId; };
    for (Case c : {Case{100, 100}, Case{250, 100}, Case{-1, 1}, Case{INT32_MIN, 1}}) {
        LevelManager* levels = restart();
        levels->playLevel(c.index);
        EXPECT_EQ(levels->getMapData().id, c.expectedId) << c.index;
        EXPECT_EQ(levels->getCurrMapId(), c.expectedId - 1) << c.index;
        strSaveData save = levels->getSaveData();
        EXPECT_EQ(save.lastplay, c.expectedId - 1) << c.index;
        EXPECT_GE(save.playableid, 0);
        EXPECT_LT(save.playableid, kMaxLevels);
        levels->countUpScore(10);
        levels->saveScore(true, false);  // indexes the score tables with the current level
        EXPECT_EQ(levels->getHighScore(), 10) << c.index;
    }
}

} // namespace
} // namespace bq::test
