// The level table read from "maps.plist" and the level installed by playLevel.
#include <climits>
#include <map>

#include "GameScenes.h"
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

// A table of levels written for the test: level 1 a good one, level k + 2 the good one with the
// values of override k.
using Overrides = std::map<std::string, long long>;

std::string levelTableWith(const std::vector<Overrides>& overrides) {
    const Overrides good = {{"totalstep", 20},  {"maptype", 1},     {"timetype", 1},       {"totalpetcolor", 5},
                            {"totalpet", 45},   {"neededscore", 900}, {"totalneededpetcolor", 2}, {"petcolor0", 1},
                            {"petcolor1", 4},   {"petcolor2", 0},   {"neededcolor0", 10},  {"neededcolor1", 12},
                            {"neededcolor2", 0}, {"traptype", 1},   {"trapcount", 1}};
    std::string text = "<plist version=\"1.0\"><dict><key>size</key><integer>" + std::to_string(overrides.size() + 1) +
                       "</integer>";
    for (size_t n = 0; n <= overrides.size(); ++n) {
        Overrides level = good;
        if (n > 0)
            for (const auto& [key, value] : overrides[n - 1]) level[key] = value;
        text += "<key>map" + std::to_string(n + 1) + "</key><dict>";
        for (const auto& [key, value] : level) text += "<key>" + key + "</key><integer>" + std::to_string(value) + "</integer>";
        text += "</dict>";
    }
    return text + "</dict></plist>";
}

// Values out of their range refuse that level, with the first value at fault; the edges of every
// range are playable. Out-of-range levels would otherwise hang (100,000 pets), overflow (moves of
// INT_MIN, a clock of INT_MAX seconds) or name colours that do not exist.
TEST_F(LevelTableTest, LevelsWithValuesOutOfRangeAreRefusedWithTheirReason) {
    struct Case { Overrides values; const char* reason; };  // "" for a playable level
    const std::vector<Case> cases = {
        {{{"totalpetcolor", 0}}, "it has 0 pet colours (1 to 6)"},
        {{{"totalpetcolor", 7}}, "it has 7 pet colours (1 to 6)"},
        {{{"totalpetcolor", 1}}, ""},
        {{{"totalpetcolor", 6}}, ""},
        {{{"totalpet", 100000}}, "it drops 100000 pets (1 to 100)"},
        {{{"totalpet", 0}}, "it drops 0 pets"},
        {{{"totalpet", -5}}, "it drops -5 pets"},
        {{{"totalpet", 1}}, ""},
        {{{"totalpet", 100}}, ""},
        {{{"totalstep", INT_MIN}}, "its limit is -2147483648 moves (1 to 100000)"},
        {{{"totalstep", 0}, {"timetype", 0}}, "its limit is 0 seconds"},
        {{{"totalstep", INT_MAX}, {"timetype", 0}}, "its limit is 2147483647 seconds"},
        {{{"totalstep", 1}}, ""},
        {{{"totalstep", 100000}, {"timetype", 0}}, ""},
        {{{"neededscore", -1}}, "its target score is -1"},
        {{{"neededscore", 0}}, ""},
        {{{"totalneededpetcolor", 4}}, "it has 4 colour targets (0 to 3)"},
        {{{"totalneededpetcolor", -1}}, "it has -1 colour targets"},
        {{{"totalneededpetcolor", 3}}, ""},
        {{{"petcolor1", 6}}, "colour target 2 is colour 6 (0 to 5)"},
        {{{"petcolor2", -1}}, "colour target 3 is colour -1"},
        {{{"petcolor0", 5}}, ""},
        {{{"neededcolor2", -3}}, "colour target 3 asks for -3 pets"},
        {{{"trapcount", 3}}, "it places 3 obstacles (0 to 2)"},
        {{{"trapcount", 2}, {"traptype", 3}}, ""},  // an unknown obstacle kind places none
        {{{"totalpet", 0}, {"totalpetcolor", 0}}, "pet colours"},  // the first fault is named
        {{{"totalpetcolor", 4294967301LL}}, "it has 2147483647 pet colours"},  // kept to 32 bits, then refused
    };
    std::vector<Overrides> overrides;
    for (const Case& c : cases) overrides.push_back(c.values);
    std::ofstream(dataDir + "/maps.plist") << levelTableWith(overrides);
    resetManagers();
    useResources(dataDir);
    LevelManager* levels = startLevels();
    ASSERT_EQ(levels->getLevelCount(), int(cases.size()) + 1);
    EXPECT_TRUE(levels->isLevelPlayable(0)) << levels->getLevelProblem(0);
    for (size_t k = 0; k < cases.size(); ++k) {
        const int index = int(k) + 1;
        const std::string problem = levels->getLevelProblem(index);
        if (*cases[k].reason == '\0') {
            EXPECT_TRUE(levels->isLevelPlayable(index)) << "case " << k << ": " << problem;
            continue;
        }
        EXPECT_FALSE(levels->isLevelPlayable(index)) << "case " << k;
        EXPECT_EQ(problem.rfind("level " + std::to_string(index + 1) + " cannot be played: ", 0), 0u) << problem;
        EXPECT_NE(problem.find(cases[k].reason), std::string::npos) << "case " << k << ": " << problem;
        EXPECT_EQ(LevelManager::checkLevel(levels->getLevelData(index)), problem.substr(problem.find(": ") + 2));
    }
    // Beyond the table, nothing can be played either.
    EXPECT_EQ(levels->getLevelProblem(int(cases.size()) + 1), "level " + std::to_string(cases.size() + 2) + " is not in the level table");
    EXPECT_FALSE(levels->isLevelPlayable(-1));
}

// What a refused level does for the player: the screens that would start it open the level map
// instead, with the level open on it and a message saying why; the play field is never built.
TEST_F(LevelTableTest, ARefusedLevelIsNeverStartedAndSaysWhy) {
    std::ofstream(dataDir + "/maps.plist") << levelTableWith({{}, {{"totalpet", 100000}}});
    resetManagers();
    useResources(dataDir);
    LevelManager* levels = startLevels();
    levels->playLevel(1);
    levels->countUpScore(5000);

    EXPECT_FALSE(levels->startLevelFromScreen(2, LevelManager::LeftLevel::Won));
    EXPECT_EQ(levels->getCurrMapId(), 1) << "the level left stays the current one";
    EXPECT_EQ(levels->getSaveData().playableid, 2) << "the refused level is open on the map";
    EXPECT_EQ(levels->getSaveData().star[1], 3) << "the level won is recorded";
    EXPECT_FALSE(levels->getIsShowPopItem()) << "no booster choice for it";
    EXPECT_FALSE(levels->advanceMarker);
    EXPECT_EQ(levels->takeLevelRefusal(), "level 3 cannot be played: it drops 100000 pets (1 to 100)");
    EXPECT_EQ(levels->takeLevelRefusal(), "") << "said once";
    // As saved: a new process reads the same progress.
    EXPECT_EQ(restart()->getSaveData().playableid, 2);

    levels = LevelManager::getInstance();
    EXPECT_TRUE(levels->startLevelFromScreen(1));
    EXPECT_TRUE(levels->getIsShowPopItem());
    EXPECT_EQ(levels->takeLevelRefusal(), "");

    // Should a way in not check, the play field refuses to be built and the scene stays.
    registerGameScenes();
    GameManager* game = GameManager::getInstance();
    const int before = game->getCurrentSceneId();
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* running = director->getRunningScene();
    levels->playLevel(2);
    game->runSceneWithID(kSceneGameplay);
    director->stepFrame();
    EXPECT_EQ(game->getCurrentSceneId(), before);
    EXPECT_EQ(director->getRunningScene(), running);
}

} // namespace
} // namespace bq::test
