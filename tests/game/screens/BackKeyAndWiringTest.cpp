// [Game][Screens] the back key on every screen, every way out of a level landing on the level map,
// and the developer scene.
#include <functional>

#include "ScreensFixture.h"
#include "Lib/PopupManager.h"
#include "engine/Menu.h"
#include "screens/PopupSelectItem.h"
#include "screens/TestScene.h"

namespace bq::test {
namespace {

// Opens the real scenes one after another, presses the back key or taps a button, and checks which
// scene runs afterwards and which popups are open. Popups and scene changes need time, so tests
// step the clock between an action and its check, and look the scene and its popups up again after
// each change. Coins are checked where closing a popup has to return a price. The levels used are
// mainly index 12, the player's level 13, because no hint bubble appears there.
class BackKeyAndWiring : public ScreensFixture {
protected:
    // A level of the real game started from the map, its target popup gone.
    GameplayScene* openLevel(int index) {
        // The level is chosen before the scene opens, since the scene itself is opened by its id
        // alone.
        levels->playLevel(index);
        auto* scene = open<GameplayScene>(kSceneGameplay);
        if (!scene) return nullptr;
        layer = scene->getGameplayLayer();
        // Long enough for the target popup to leave; a test that wants that popup must open the
        // scene itself.
        stepFor(4.5f);
        return scene;
    }
    PopupPause* pausePopup() const { return popup<PopupPause>(kPauseTag); }
};

TEST_F(BackKeyAndWiring, OnTheTitleTheBackKeyEndsTheGame) {
    ASSERT_NE(openTitle(), nullptr);
    // Makes sure the request comes from the key press and was not already there.
    EXPECT_FALSE(director->isEndRequested());
    pressBack();
    EXPECT_TRUE(director->isEndRequested());
}

TEST_F(BackKeyAndWiring, OnTheMapTheBackKeyGoesBackToTheTitle) {
    levels->advanceMarker = true;
    // Set before the map opens, so that the check after the press shows that going back cleared
    // it.
    levels->setIsShowPopItem(true);
    ASSERT_NE(openMap(), nullptr);
    pressBack();
    EXPECT_NE(titleLayer(), nullptr);
    EXPECT_FALSE(levels->getIsShowPopItem());
    EXPECT_FALSE(director->isEndRequested()) << "one press, one step back";
}

TEST_F(BackKeyAndWiring, InALevelTheBackKeyPausesAndThenContinues) {
    // Level 1 (index 0) shows its hint bubble after a few idle seconds; level 13 has none.
    for (int index : {0, 12}) {
        SCOPED_TRACE(index);
        ASSERT_NE(openLevel(index), nullptr);
        if (index == 0) {
            stepFor(8);
            ASSERT_TRUE(hud()->isTutorialOpen()) << "the hint bubble is up";
        }
        PopupPause* pause = pausePopup();
        ASSERT_NE(pause, nullptr);
        // With the hint bubble up on index 0, this single press must already pause the level and
        // not be spent on the bubble.
        pressBack();
        EXPECT_TRUE(pause->isShow());
        EXPECT_TRUE(hud()->getIsPaused());
        // Time passes between the presses so that the second one meets a popup that is fully open.
        stepFor(0.6f);
        pressBack();  // on the open pause popup: CONTINUE
        stepFor(0.6f);
        EXPECT_FALSE(pause->isShow());
        EXPECT_FALSE(hud()->getIsPaused());
        EXPECT_NE(director->getRunningScene(), nullptr);
        EXPECT_EQ(game->getCurrentSceneId(), kSceneGameplay);
    }
}

TEST_F(BackKeyAndWiring, InALevelTheBackKeyLeavesOtherDialogsAlone) {
    for (const char* dialog : {"target", "lose"}) {
        SCOPED_TRACE(dialog);
        levels->playLevel(12);
        // openLevel() would wait until the target popup is gone, and the "target" case needs it
        // still showing. Only the "lose" case waits 4.5 seconds before it calls up its own dialog.
        auto* scene = open<GameplayScene>(kSceneGameplay);
        ASSERT_NE(scene, nullptr);
        layer = scene->getGameplayLayer();
        if (std::string(dialog) == "lose") {
            stepFor(4.5f);
            hud()->showGameoverPopup();
        }
        stepFor(0.6f);
        pressBack();
        stepFor(0.6f);
        EXPECT_FALSE(pausePopup()->isShow());
        EXPECT_EQ(game->getCurrentSceneId(), kSceneGameplay);
    }
}

TEST_F(BackKeyAndWiring, TheBackKeyClosesTheCoinShopFirstAndLeavesTheDialogBelow) {
    // In a level: out of moves with too few coins, PLAY ON opens the shop above that popup.
    ASSERT_NE(openLevel(12), nullptr);
    startTicking();
    // Leaves exactly 100 coins whatever the count was: with 1000 coins it adds -900.
    levels->addCoin(-levels->getSaveData().currcoin + 100);
    runOutOfMoves();
    auto* saveMe = popup<PopupSaveMe>(kSaveMeTag);
    BasePopup* shop = popup<BasePopup>(kShopTag);
    ASSERT_NE(saveMe, nullptr);
    ASSERT_NE(shop, nullptr);
    tapNode(item(saveMe->getMenu(), "playon"));
    stepFor(0.6f);
    ASSERT_TRUE(shop->isShow());
    pressBack();
    stepFor(0.6f);
    EXPECT_FALSE(shop->isShow());
    EXPECT_TRUE(saveMe->isShow()) << "the dialog below stays";
    // The shop is closed now, so this press reaches the out-of-moves popup, which has to ignore
    // it. The pause popup must not open behind it either.
    pressBack();
    stepFor(0.6f);
    EXPECT_TRUE(saveMe->isShow()) << "the out-of-moves choice is the player's";
    EXPECT_FALSE(pausePopup()->isShow());

    // On the map: the shop over the booster popup, then the booster popup, then the title.
    levels->playLevel(12);
    auto* map = openMap();
    ASSERT_NE(map, nullptr);
    levels->addCoin(2000);
    tapNode(mapLayer()->itemForTag(12)->getMenu()->getChildren().front());  // level 13: the bomb is open
    stepFor(0.6f);
    auto* boosters = dynamic_cast<PopupSelectItem*>(map->getSelectItemPopup());
    ASSERT_NE(boosters, nullptr);
    ASSERT_TRUE(boosters->isShow());
    // Read after the 2000 coins were added, as the base for the price of 500 and its return.
    const int coins = levels->getSaveData().currcoin;
    tapNode(boosters->getMenu()->getChildByTag(0));  // the bomb, paid
    ASSERT_EQ(levels->getSaveData().currcoin, coins - 500);
    // Opens the shop by name, without a tap, to get it on top of the booster popup with the pick
    // already paid.
    PopupManager::getInstance()->showPopup("show_shop");
    stepFor(0.6f);
    ASSERT_TRUE(map->getCoinShopPopup()->isShow());
    pressBack();
    stepFor(0.6f);
    EXPECT_FALSE(map->getCoinShopPopup()->isShow());
    EXPECT_TRUE(boosters->isShow());
    EXPECT_EQ(levels->getSaveData().currcoin, coins - 500) << "the pick stays paid while its popup is open";
    // The second press closes the booster popup and undoes the purchase: coins - 500 goes back to
    // coins. Only the third press, below, leaves the map.
    pressBack();
    stepFor(0.6f);
    EXPECT_FALSE(boosters->isShow());
    EXPECT_EQ(levels->getSaveData().currcoin, coins) << "closed as its close button does: the price comes back";
    EXPECT_NE(mapLayer(), nullptr);
    pressBack();
    EXPECT_NE(titleLayer(), nullptr);
}

// Each case starts a level, opens one dialog, taps one of its buttons and must end on the map,
// even for replay and next, which do not go straight into a level.
TEST_F(BackKeyAndWiring, EveryWayOutOfALevelLandsOnTheLevelMap) {
    struct Case {
        const char* what;
        std::function<engine::Node*()> open;  // opens the dialog, returns the button
        bool boosterPopup;                     // the map opens the booster popup 2 s later
    };
    // Returns a function and opens nothing yet. The table is built before any level is open, so
    // the dialog may only be opened when the loop calls the case.
    auto pauseItem = [this](const char* name) {
        return [this, name] {
            pressBack();
            stepFor(0.6f);
            return item(pausePopup()->getMenu(), name);
        };
    };
    auto winButton = [this](int tag) {
        return [this, tag] {
            levels->countUpScore(100000);
            return openWinButton(tag);
        };
    };
    auto loseButton = [this](const char* name) { return [this, name] { return openLoseButton(name); }; };
    auto skipLevel = [this] {
        levels->addCoin(2000);
        runOutOfMoves();
        return item(popup<PopupSaveMe>(kSaveMeTag)->getMenu(), "skiplevel");
    };
    // The ways that go on to play a level (restart, replay, next, skip) bring up the booster
    // popup; quit and menu do not.
    const Case cases[] = {
        {"pause: restart", pauseItem("restart"), true},  {"pause: quit", pauseItem("quit"), false},
        {"win: menu", winButton(1), false},             {"win: replay", winButton(2), true},
        {"win: next", winButton(3), true},              {"lose: replay", loseButton("replayitem"), true},
        {"lose: menu", loseButton("menuitem"), false},  {"out of moves: skip level", skipLevel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(openLevel(12), nullptr);
        startTicking();
        engine::Node* button = c.open();
        ASSERT_NE(button, nullptr);
        // Drops what was posted while the level and its dialog opened, so the count below covers
        // only what follows the tap.
        posted.clear();
        tapNode(button);
        step();
        ASSERT_NE(mapLayer(), nullptr);
        // Just past the two seconds after which the map asks for the booster popup. Cases without
        // one wait as long, to show that it really stays away.
        stepFor(2.1f);
        EXPECT_EQ(postedCount("show_popup_item"), c.boosterPopup ? 1 : 0);
        // Taken from the director again because the tap replaced the running scene.
        auto* map = dynamic_cast<SelectLevelScene*>(director->getRunningScene());
        ASSERT_NE(map, nullptr);
        BasePopup* boosters = map->getSelectItemPopup();
        ASSERT_NE(boosters, nullptr);
        EXPECT_EQ(boosters->isShow(), c.boosterPopup);
        if (c.boosterPopup) {
            // The back key closes the booster popup first...
            pressBack();
            stepFor(0.6f);
            EXPECT_FALSE(boosters->isShow());
            EXPECT_NE(mapLayer(), nullptr);
        }
        // ...and the map's back button reaches the title.
        tapNode(mapLayer()->getLevelMenu()->getChildByTag(kMapBack));
        // The map's back button must work both with no booster popup shown and after one was
        // closed.
        step();
        EXPECT_NE(titleLayer(), nullptr);
    }
}

TEST_F(BackKeyAndWiring, TheDeveloperSceneShowsAHudAndGoesBackToTheMap) {
    levels->playLevel(0);
    auto* test = open<TestScene>(kSceneTest);
    ASSERT_NE(test, nullptr);
    HudLayer* testHud = nullptr;
    engine::Menu* menu = nullptr;
    // The scene is searched by type, as the test has no tags or getters for the HUD and the menu.
    // Both casts run on each child, so the order of the children does not matter.
    for (engine::Node* child : test->getChildren()) {
        if (auto* h = dynamic_cast<HudLayer*>(child)) testHud = h;
        if (auto* m = dynamic_cast<engine::Menu*>(child)) menu = m;
    }
    ASSERT_NE(testHud, nullptr);
    ASSERT_NE(menu, nullptr);
    auto* back = dynamic_cast<engine::MenuItemLabel*>(menu->getChildren().front());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getPosition(), engine::Vec2(director->getWinSize().width / 2, director->getWinSize().height / 2));
    // The HUD lies on top; the button is tapped through the menu's own handler path.
    back->activate();
    // The scene change takes effect in the next step, not inside activate().
    step();
    EXPECT_NE(mapLayer(), nullptr);
}

}  // namespace
}  // namespace bq::test
