// [Game][Screens] the level map: open and locked nodes, the marker and its walk after a win, the
// unlock effect, the booster popup 2 s later, the finger scroll with its glide and bounds, the top
// bar and the controls.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ScreensFixture.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "screens/PopupSelectItem.h"

namespace bq::test {
namespace {

const engine::Vec2 kLift{0, 200};

class LevelMap : public ScreensFixture {
protected:
    // Progress as a player who has opened levels 0..`playable` would have it.
    void reach(int playable) {
        levels->playLevel(playable);
        levels->setIsNewLevelUnlocked(false);
    }
    static bool showsFrame(const engine::Node* node, const char* frame) {
        auto* wanted = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite && wanted && sprite->isFrameDisplayed(wanted);
    }
    static int countFrames(const engine::Node* node, const char* frame) {
        int n = 0;
        for (engine::Node* child : node->getChildren()) n += showsFrame(child, frame) && child->isVisible();
        return n;
    }
    // The level button of a node, the thing a finger taps.
    static engine::Node* button(ItemLevel* node) { return node->getMenu()->getChildren().front(); }
    engine::Node* control(int tag) const { return mapLayer()->getLevelMenu()->getChildByTag(tag); }
    float mapY() const { return mapLayer()->getMapNode()->getPositionY(); }
    float lowest() const { return director->getWinSize().height - mapLayer()->getMapHeight(); }
    // The map placed at `y` (inside its range) with nothing gliding.
    void placeMap(float y) {
        mapLayer()->getMapNode()->setPositionY(y);
        step();
    }
    // Puts the finger on an empty part of the map and moves it by `dy` in one move event.
    void fling(float dy) {
        const engine::Vec2 start{60, 900};
        touchDown(start.x, start.y);
        touchMove(start.x, start.y + dy);
        touchUp(start.x, start.y + dy);
    }
};

TEST_F(LevelMap, NodesUpToThePlayableLevelAreOpenTheRestLocked) {
    reach(5);
    levels->setTempLevel(0);
    ASSERT_NE(openMap(), nullptr);
    SelectLevelLayer* map = mapLayer();
    ASSERT_EQ(map->getLevelNodes().size(), 100u);
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(testing::Message() << "level index " << i);
        ItemLevel* node = map->itemForTag(i);
        ASSERT_NE(node, nullptr);
        const bool open = i <= 5;
        EXPECT_EQ(node->getContentNode()->isVisible(), open);
        EXPECT_EQ(node->getMenu()->isEnabled(), open);
        EXPECT_EQ(node->getNumberLabel()->isVisible(), open);
        EXPECT_EQ(node->getLockSprite() != nullptr, !open);
        if (!open) {
            EXPECT_TRUE(showsFrame(node->getLockSprite(), "btn_lvmap_off.png"));
        }
        EXPECT_EQ(node->getNumberLabel()->getString(), std::to_string(i + 1));
    }
    // Tapping: a locked node does nothing, an open one becomes the level to start.
    posted.clear();
    for (int i : {6, 40}) {
        placeMap(std::max(lowest(), std::trunc(director->getWinSize().height / 2 - map->itemForTag(i)->getPositionY())));
        tapNode(button(map->itemForTag(i)));
    }
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(levels->getTempLevel(), 0);
    placeMap(0);
    tapNode(button(map->itemForTag(4)));
    EXPECT_EQ(posted, (std::vector<std::string>{"show_popup_item"}));
    EXPECT_EQ(levels->getTempLevel(), 4);
}

// A level the table refuses is open on the map like any other, but a tap says why and opens no
// booster choice (nothing can be paid for it).
TEST_F(LevelMap, TappingARefusedLevelSaysWhyAndOpensNothing) {
    char pattern[] = "/tmp/bq-refused-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    {
        std::ifstream in(std::string(BQ_RESOURCES_DIR) + "/hd/maps.plist");
        std::string maps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t pets = maps.find("<key>totalpet</key>", maps.find("<key>map5</key>"));
        size_t value = maps.find('>', maps.find('<', pets + 19)) + 1;
        maps.replace(value, maps.find('<', value) - value, "100000");
        std::ofstream(dir + "/maps.plist") << maps;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->setSearchPaths({dir, "hd", "anims"});
    levels->loadMaps();
    files->setSearchPaths(searchPaths);
    std::filesystem::remove_all(dir);
    ASSERT_FALSE(levels->isLevelPlayable(4));

    reach(5);
    levels->setTempLevel(0);
    ASSERT_NE(openMap(), nullptr);
    posted.clear();
    placeMap(0);
    tapNode(button(mapLayer()->itemForTag(4)));
    step();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(levels->getTempLevel(), 0);
    auto says = [this] {
        for (engine::Node* child : director->getRunningScene()->getChildren()) {
            auto* label = dynamic_cast<engine::Label*>(child);
            if (label && label->getString() == "level 5 cannot be played: it drops 100000 pets (1 to 100)") return true;
        }
        return false;
    };
    EXPECT_TRUE(says()) << "the message is shown over the map";
    tapNode(button(mapLayer()->itemForTag(3)));
    EXPECT_EQ(posted, (std::vector<std::string>{"show_popup_item"})) << "the others still open";

    // NEXT after level 4 asks for level 5: the map opens on level 4, says why and opens no
    // booster choice, also after the usual 2 s.
    levels->playLevel(3);
    levels->startLevelFromScreen(4, LevelManager::LeftLevel::Won);
    posted.clear();
    ASSERT_NE(openMap(), nullptr);
    step();
    EXPECT_TRUE(says()) << "the message is shown on the map that opens";
    stepFor(2.5f);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(levels->getCurrMapId(), 3);
    levels->loadMaps();  // the real table again
}

TEST_F(LevelMap, ANodeShowsTheStarsItsLevelEarned) {
    reach(15);
    struct Won {
        int index, stars;
    };
    const Won won[] = {{10, 1}, {11, 2}, {12, 3}};
    for (const Won& w : won) {
        levels->playLevel(w.index);
        levels->countUpScore(levels->getMapData().neededscore + 1000 * (w.stars - 1));
        levels->saveScore(true, false);
        ASSERT_EQ(levels->getStar(w.index), w.stars);
    }
    ASSERT_NE(openMap(), nullptr);
    for (const Won& w : {Won{13, 0}, won[0], won[1], won[2]}) {
        SCOPED_TRACE(testing::Message() << "level index " << w.index);
        engine::Node* content = mapLayer()->itemForTag(w.index)->getContentNode();
        EXPECT_EQ(countFrames(content, "icon_star_lv_off.png"), 3);
        EXPECT_EQ(countFrames(content, "icon_star_lv_on.png"), w.stars);
    }
    auto* stars = dynamic_cast<engine::Label*>(mapLayer()->getChildByTag(kMapStarLabel));
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getString(), std::to_string(levels->getTotalStar()) + "/300");
}

TEST_F(LevelMap, AfterAFirstWinTheMarkerWalksTheNewLevelUnlocksAndItsBoosterPopupOpens) {
    const int index = 4;
    reach(index);
    startLevel(level(0, 1, 20, 100), index);
    startTicking();
    levels->countUpScore(5000);
    tapNode(openWinButton(3));  // NEXT
    posted.clear();
    step();
    ASSERT_NE(mapLayer(), nullptr);
    SelectLevelLayer* map = mapLayer();
    const double entered = director->getElapsedTime();
    EXPECT_FALSE(levels->advanceMarker) << "one-shot: taken by the map";
    EXPECT_FALSE(levels->getIsNewLevelUnlocked());

    ItemLevel* from = map->itemForTag(index);
    ItemLevel* unlocked = map->itemForTag(index + 1);
    ItemLevel* to = unlocked;
    EXPECT_EQ(map->getMarker()->getPosition(), from->getPosition() + kLift);
    // The new level shows the lock for 1 s, then opens with a pop.
    EXPECT_FALSE(unlocked->getContentNode()->isVisible());
    ASSERT_NE(unlocked->getLockSprite(), nullptr);
    EXPECT_TRUE(unlocked->getLockSprite()->isVisible());
    stepFor(0.5f);
    const engine::Vec2 halfway = map->getMarker()->getPosition();
    EXPECT_GT(halfway.y, from->getPositionY() + kLift.y);
    EXPECT_LT(halfway.y, to->getPositionY() + kLift.y);
    EXPECT_FALSE(unlocked->getMenu()->isEnabled());
    stepFor(0.55f);
    EXPECT_NEAR(map->getMarker()->getPositionX(), to->getPositionX() + kLift.x, 0.01f);
    EXPECT_NEAR(map->getMarker()->getPositionY(), to->getPositionY() + kLift.y, 0.01f);
    EXPECT_TRUE(unlocked->getContentNode()->isVisible());
    EXPECT_TRUE(unlocked->getMenu()->isEnabled());
    EXPECT_EQ(unlocked->getLockSprite()->getOpacity(), 0);
    EXPECT_LT(unlocked->getContentNode()->getScale(), 1.0f) << "popping open";
    // The booster popup for the new level, asked for 2 s after the map came up.
    while (posted.empty() && director->getElapsedTime() - entered < 3) step();
    EXPECT_NEAR(director->getElapsedTime() - entered, 2.0, 2.5 / 60);
    EXPECT_EQ(posted, (std::vector<std::string>{"show_popup_item"}));
    EXPECT_EQ(levels->getTempLevel(), index + 1);
    step(5);  // the pop has settled
    EXPECT_FLOAT_EQ(unlocked->getContentNode()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(unlocked->getNumberLabel()->getScale(), 1.0f);

    auto* scene = dynamic_cast<SelectLevelScene*>(director->getRunningScene());
    ASSERT_NE(scene->getSelectItemPopup(), nullptr);
    EXPECT_TRUE(scene->getSelectItemPopup()->isShow());

    // Close it, back to the title and in again: no walk, no unlock, no popup.
    scene->getSelectItemPopup()->Hide();
    stepFor(0.6f);
    tapNode(control(kMapBack));
    step();
    ASSERT_NE(titleLayer(), nullptr);
    posted.clear();
    ASSERT_NE(openMap(), nullptr);
    EXPECT_EQ(mapLayer()->getMarker()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(mapLayer()->itemForTag(index + 1)->getLockSprite(), nullptr);
    stepFor(2.5f);
    EXPECT_TRUE(posted.empty());
}

TEST_F(LevelMap, ALevelTappedBeforeTheDelayedBoosterPopupKeepsWhatWasPaidInIt) {
    // Back from a level that asks for the booster popup; the player taps a level at once.
    reach(12);
    levels->setTempLevel(12);
    levels->setIsShowPopItem(true);
    levels->addCoin(2000 - levels->getSaveData().currcoin);
    ASSERT_NE(openMap(), nullptr);
    auto* scene = dynamic_cast<SelectLevelScene*>(director->getRunningScene());
    auto* boosters = dynamic_cast<PopupSelectItem*>(scene->getSelectItemPopup());
    ASSERT_NE(boosters, nullptr);
    stepFor(0.5f);
    tapNode(button(mapLayer()->itemForTag(11)));
    stepFor(0.6f);
    ASSERT_TRUE(boosters->isShow());
    tapNode(boosters->getSlot(0));  // the bomb
    ASSERT_EQ(levels->getSaveData().currcoin, 1500);
    posted.clear();
    stepFor(1.5f);  // the delayed opening comes and finds the popup up
    EXPECT_EQ(posted, (std::vector<std::string>{"show_popup_item"}));
    EXPECT_TRUE(boosters->isSelected(0)) << "the pick stands";
    EXPECT_EQ(boosters->getLevelLabel()->getString(), "LEVEL 12");
    tapNode(item(boosters->getMenu(), "itemclose"));
    stepFor(0.6f);
    EXPECT_FALSE(boosters->isShow());
    EXPECT_EQ(levels->getSaveData().currcoin, 2000) << "closing gives back what this opening took";
}

TEST_F(LevelMap, TheMarkerStandsOnTheCurrentLevelCentredAsFarAsTheMapAllows) {
    for (int current : {0, 1, 50, 98, 99}) {
        SCOPED_TRACE(testing::Message() << "current level index " << current);
        reach(99);
        levels->playLevel(current);
        ASSERT_NE(openMap(), nullptr);
        SelectLevelLayer* map = mapLayer();
        ItemLevel* node = map->itemForTag(current);
        EXPECT_EQ(map->getMarker()->getPosition(), node->getPosition() + kLift);
        const float H = director->getWinSize().height;
        const float centred = std::trunc(H / 2 - node->getPositionY());
        EXPECT_EQ(mapY(), std::clamp(centred, std::trunc(lowest()), 0.0f));
        // The marker is on screen.
        const float onScreen = mapY() + map->getMarker()->getPositionY();
        EXPECT_GT(onScreen, 0);
        EXPECT_LT(onScreen, H);
    }
}

TEST_F(LevelMap, AFlingGlidesLosingTwoPointsAFrameAndStops) {
    struct Case {
        float velocity;
        int frames;  // frames of glide until the speed is 0
    };
    for (const Case& c : {Case{30, 15}, Case{-30, 15}, Case{31, 16}, Case{-7, 4}, Case{2, 1}}) {
        SCOPED_TRACE(testing::Message() << "velocity " << c.velocity);
        ASSERT_NE(openMap(), nullptr);
        placeMap(-8000);
        fling(c.velocity);
        EXPECT_FLOAT_EQ(mapY(), -8000 + c.velocity) << "the move itself";
        float expected = mapY(), speed = c.velocity;
        int frames = 0;
        while (mapLayer()->getScrollVelocityY() != 0 && frames < 100) {
            step();
            ++frames;
            speed = speed > 0 ? std::max(0.0f, speed - 2) : std::min(0.0f, speed + 2);
            expected += speed;
            EXPECT_FLOAT_EQ(mapY(), expected) << "frame " << frames;
        }
        EXPECT_EQ(frames, c.frames);
        const float stopped = mapY();
        step(10);
        EXPECT_EQ(mapY(), stopped) << "it stays where it stopped";
    }
}

TEST_F(LevelMap, TheMapNeverScrollsPastEitherEnd) {
    ASSERT_NE(openMap(), nullptr);
    // Dragging the map down at the bottom (y 0) and gliding on: it stays at 0.
    placeMap(-10);
    fling(60);
    EXPECT_EQ(mapY(), -10) << "a move past the bottom is not taken";
    for (int i = 0; i < 40; ++i) {
        step();
        EXPECT_LE(mapY(), 0);
    }
    // Up at the top: the lower edge of the window is the end.
    placeMap(lowest() + 40);
    fling(-100);
    for (int i = 0; i < 60; ++i) {
        step();
        EXPECT_GE(mapY(), lowest());
    }
    EXPECT_EQ(mapY(), lowest());
    // A finger that keeps pulling from the bottom to past the top: the map follows, ends at the
    // top and a glide from there stays there.
    placeMap(0);
    touchDown(60, 900);
    for (int i = 1; i <= 60; ++i) {
        touchMove(60, 900 - 400.0f * i);
        EXPECT_GE(mapY(), lowest());
        EXPECT_LE(mapY(), 0);
    }
    EXPECT_EQ(mapY(), lowest());
    touchUp(60, 900);
    step(30);
    EXPECT_EQ(mapY(), lowest());
}

TEST_F(LevelMap, AGlideWaitsWhileAFingerIsDown) {
    ASSERT_NE(openMap(), nullptr);
    placeMap(-5000);
    fling(20);
    step(2);
    const float gliding = mapY();
    touchDown(60, 900);  // the finger stops the glide...
    step(5);
    EXPECT_EQ(mapY(), gliding);
    touchUp(60, 900);  // ...and the glide goes on with the speed it had
    step();
    EXPECT_FLOAT_EQ(mapY(), gliding + 14);
}

TEST_F(LevelMap, TopBarFollowsTheCoinsAndTheControlsAct) {
    ASSERT_NE(openMap(), nullptr);
    auto* coins = dynamic_cast<engine::Label*>(mapLayer()->getChildByTag(kMapCoinLabel));
    ASSERT_NE(coins, nullptr);
    EXPECT_LT(coins->getOpacity(), 20);
    stepFor(1.1f);
    EXPECT_EQ(coins->getOpacity(), 255) << "faded in";
    levels->addCoin(2200);  // a purchase in the shop
    step();
    EXPECT_EQ(coins->getString(), std::to_string(levels->getSaveData().currcoin));

    posted.clear();
    tapNode(control(kMapAddCoin));
    EXPECT_EQ(posted, (std::vector<std::string>{"show_shop"}));

    levels->setIsMusic(true);
    levels->setIsEffect(true);
    ASSERT_NE(openMap(), nullptr);
    audio->clearHistory();
    tapNode(control(kMapEffects));
    EXPECT_FALSE(levels->getIsEffect());
    EXPECT_EQ(audio->history().front().file, "sounds/bn_pressed.mp3");
    tapNode(control(kMapMusic));
    EXPECT_FALSE(levels->getIsMusic());
    tapNode(control(kMapMusic));
    EXPECT_TRUE(levels->getIsMusic());
    EXPECT_EQ(audio->history().back().file, kMusicMenus) << "nothing to resume: the menu music starts";

    levels->advanceMarker = true;
    levels->setIsShowPopItem(true);
    tapNode(control(kMapBack));
    EXPECT_FALSE(levels->advanceMarker);
    EXPECT_FALSE(levels->getIsShowPopItem());
    step();
    EXPECT_NE(titleLayer(), nullptr);
}

TEST_F(LevelMap, EnteringReportsTheScreenAndRestartsTheMenuMusicOnlyAfterALevel) {
    levels->setIsMusic(true);
    ASSERT_NE(openTitle(), nullptr);
    audio->clearHistory();
    platform->clear();
    ASSERT_NE(openMap(), nullptr);
    EXPECT_EQ(platform->screens, (std::vector<std::string>{"SelectLevelScreen"}));
    EXPECT_EQ(platform->flurry, (std::vector<std::string>{"SelectLevelScreen"}));
    EXPECT_EQ(platform->advertCount("showAd"), 1);
    EXPECT_TRUE(audio->history().empty()) << "the title's music goes on";

    levels->playLevel(2);
    ASSERT_NE(open<GameplayScene>(kSceneGameplay), nullptr);
    audio->clearHistory();
    ASSERT_NE(openMap(), nullptr);
    EXPECT_EQ(audio->playedFiles(), (std::vector<std::string>{kMusicMenus}));
}

}  // namespace
}  // namespace bq::test
