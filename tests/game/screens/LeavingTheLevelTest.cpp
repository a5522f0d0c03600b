// [Game][Popups] the buttons that leave a level: what each stores and starts, its analytics, and
// the switch to the level map, which is refused cleanly while that scene does not exist.
#include <cstddef>
#include <functional>

#include "support/PopupsFixture.h"

namespace bq::test {
namespace {

class LeavingTheLevel : public PopupsFixture {};

// Seven buttons are each run without and then with a level map, 14 runs in all. What a tap stores
// must be the same in both runs of a button; only the scene check at the end differs.
TEST_F(LeavingTheLevel, EachButtonPreparesTheLevelMapAndSwitchesToItWhenItExists) {
    const int index = 9;
    struct Case {
        const char* what;
        // Held as a function because the button can be fetched only once the run's own level is
        // playing and the popup is open.
        std::function<engine::Node*()> open;  // opens the popup, returns the button
        AnalyticsEvent event;
        int nextLevel;  // the level to start from the map; -1: the run is left alone
        bool advanceMarker;
    };
    // The inner lambda copies the name, since it is called long after the outer one has returned.
    auto pauseItem = [this](const char* name) {
        return [this, name] {
            tapNode(pauseButton());
            stepFor(0.6f);
            return item(popup<PopupPause>(kPauseTag)->getMenu(), name);
        };
    };
    auto winButton = [this](int tag) { return [this, tag] { return openWinButton(tag); }; };
    auto loseButton = [this](const char* name) { return [this, name] { return openLoseButton(name); }; };
    const Case cases[] = {
        {"pause: restart", pauseItem("restart"), {"UX_Pause", "goRestart", "Restart", 1}, index, false},
        {"pause: quit", pauseItem("quit"), {"UX_Pause", "goQuit", "Quit", 1}, -1, false},
        {"win: menu", winButton(1), {"UX_Win", "goBackToLevel", "BackToLevel", 1}, -1, false},
        {"win: replay", winButton(2), {"UX_Win", "goReplayWin", "ReplayWin", 1}, index, false},
        {"win: next", winButton(3), {"UX_Win", "goNextLevel", "NextLevel", 1}, index + 1, true},
        {"lose: replay", loseButton("replayitem"), {"UX_Lose", "goReplayLose", "ReplayLose", 1}, index, false},
        {"lose: menu", loseButton("menuitem"), {"UX_Lose", "goBackLevel", "BackLevel", 1}, -1, false},
    };
    for (const Case& c : cases) {
        for (bool mapExists : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (mapExists ? ", level map present" : ", no level map"));
            // Drops the factory of the previous run, which holds a reference to that run's local
            // map pointer.
            GameManager::clearSceneFactories();
            engine::Scene* map = nullptr;
            // The factory also records the scene it makes, so a null map afterwards means the
            // switch never asked for one.
            if (mapExists)
                GameManager::registerScene(kSceneSelectLevel, [&map] { return map = engine::Scene::create(); });
            // Both flags outlive a run: a restart leaves the first true, which would fail the quit
            // case after it, and the next button leaves the marker set.
            levels->setIsShowPopItem(false);
            levels->advanceMarker = false;
            // Boosters 0 and 2 are picked so that the checks for their removal below have
            // something to lose.
            startLevelWithBoosters(level(0, 1, 20), index, {true, false, true, false});
            stepFor(4.5f);
            startTicking();
            step();
            engine::Scene* gameplay = director->getRunningScene();
            // A non-zero score makes the later check for zero mean something.
            levels->countUpScore(1200);
            engine::Node* button = c.open();
            ASSERT_NE(button, nullptr);
            // Forgets what starting the level and opening the popup reported, so that exactly one
            // event, the tap's, is compared.
            platform->clear();
            tapNode(button);

            EXPECT_EQ(platform->events, (std::vector<AnalyticsEvent>{c.event}));
            EXPECT_EQ(platform->flurry, (std::vector<std::string>{c.event.action}));
            if (c.nextLevel >= 0) {
                EXPECT_EQ(levels->getTempLevel(), c.nextLevel);
                EXPECT_EQ(levels->getCurrMapId(), c.nextLevel);
                EXPECT_TRUE(levels->getIsShowPopItem()) << "the map opens the booster popup";
                EXPECT_EQ(levels->getCurrentData().score, 0) << "the run starts from zero";
                EXPECT_FALSE(levels->getItemSelecteds()[0]) << "the boosters of the abandoned run are gone";
                EXPECT_FALSE(levels->getItemSelecteds()[2]);
            } else {
                EXPECT_EQ(levels->getCurrMapId(), index);
                EXPECT_FALSE(levels->getIsShowPopItem());
            }
            EXPECT_EQ(levels->advanceMarker, c.advanceMarker);
            // The scene changes on the next step, so the stored state is checked before it and the
            // running scene after it.
            step();
            if (mapExists) {
                ASSERT_NE(map, nullptr);
                EXPECT_EQ(director->getRunningScene(), map);
            } else {
                EXPECT_EQ(director->getRunningScene(), gameplay) << "the switch is refused; the level stays";
                step(30);
            }
        }
    }
}

TEST_F(LeavingTheLevel, EveryWinButtonStoresTheLevelsBestScoreAndStars) {
    // Stars: the level's target is 100; 2150 points earn three.
    struct Case {
        const char* what;
        int tag;
    };
    for (const Case& c : {Case{"menu", 1}, Case{"replay", 2}, Case{"next", 3}}) {
        SCOPED_TRACE(c.what);
        const int index = 12;
        playLevel(level(0, 1, 20, 100), index);
        levels->countUpScore(2150);
        tapNode(openWinButton(c.tag));
        std::vector<uint8_t> file = readSaveFile();
        // The scores are 4-byte values in level order, so index 12 lies 48 bytes past the start of
        // the array; the stars are read the same way.
        EXPECT_EQ(intAt(file, offsetof(strSaveData, highscore) + 4 * index), 2150);
        EXPECT_EQ(intAt(file, offsetof(strSaveData, star) + 4 * index), 3);
    }
}

TEST_F(LeavingTheLevel, NextOnTheLastLevelShowsTheMapWithThatLevel) {
    // Level indexes start at 0, so the last is the count minus one, and next must stay on it
    // instead of storing an index past the end.
    const int last = levels->getLevelCount() - 1;
    ASSERT_GT(last, 0);
    playLevel(level(0, 1, 20, 0), last);
    tapNode(openWinButton(3));
    EXPECT_EQ(levels->getTempLevel(), last);
    EXPECT_EQ(levels->getCurrMapId(), last);
    EXPECT_FALSE(levels->advanceMarker) << "no marker walk: there is no level after it";
    EXPECT_TRUE(levels->getIsShowPopItem());
}

TEST_F(LeavingTheLevel, TheWinPopupActsOnceEvenWhenTheMapCannotOpen) {
    playLevel(level(0, 1, 20, 0), 4);
    engine::Node* next = openWinButton(3);
    // Started from index 4, the first tap moves to 5; if every tap acted, three would reach 7.
    for (int tap = 0; tap < 3; ++tap) tapNode(next);  // no level map: the win popup stays up
    EXPECT_EQ(levels->getCurrMapId(), 5);
    EXPECT_EQ(levels->getSaveData().playableid, 5) << "one level unlocked, not one a tap";
}

} // namespace
} // namespace bq::test
