// [Game][Screens] the level map over layouts that lack nodes: the marker stays on the nearest node
// and walks from no missing one, an empty layout gives an empty map, and a count past the game's
// levels builds only what exists.
#include "ScreensFixture.h"

namespace bq::test {
namespace {

const engine::Vec2 kLift{0, 200};

class LevelMapLayout : public ScreensFixture {
protected:
    // The map reads "map.xml" from the fixture `name` before the asset pack.
    void useLayout(const std::string& name) {
        files->setSearchPaths({std::string(BQ_FIXTURES_DIR) + "/levelmap/" + name + "/", "hd", "anims"});
    }
    // The map after NEXT on the win popup of level index `won`, as the popup leaves things.
    SelectLevelScene* openAfterWin(int won) {
        levels->playLevel(won);
        levels->setIsNewLevelUnlocked(false);
        levels->advanceMarker = true;
        levels->setIsShowPopItem(true);
        levels->setTempLevel(won + 1);
        levels->playLevel(won + 1);
        return openMap();
    }
};

TEST_F(LevelMapLayout, TheMarkerStaysOnTheNearestNodeAndWalksFromNoMissingOne) {
    useLayout("gap");  // ten nodes, none for level index 5
    struct Case {
        const char* what;
        int won;        // level index won just before (-1: the map opened plain on `current`)
        int current;
        int standsOn;   // the node the marker ends on
        bool walks;
    };
    const Case cases[] = {
        {"plain, on a missing node: the one before", -1, 5, 4, false},
        {"plain, past the layout: the last node", -1, 40, 9, false},
        {"won into the missing node", 4, 5, 4, false},
        {"won from the missing node", 5, 6, 6, false},
        {"won between two nodes", 6, 7, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectLevelScene* map = nullptr;
        if (c.won < 0) {
            levels->playLevel(c.current);
            map = openMap();
        } else {
            map = openAfterWin(c.won);
        }
        ASSERT_NE(map, nullptr);
        SelectLevelLayer* layer = map->getLayer();
        ASSERT_EQ(layer->getLevelNodes().size(), 9u);
        EXPECT_EQ(layer->itemForTag(5), nullptr);
        EXPECT_FALSE(levels->advanceMarker);
        EXPECT_EQ(layer->getMarker()->getNumberOfRunningActions(), c.walks ? 1u : 0u);
        stepFor(1.1f);
        const engine::Vec2 end = layer->itemForTag(c.standsOn)->getPosition() + kLift;
        EXPECT_NEAR(layer->getMarker()->getPositionX(), end.x, 0.01f);
        EXPECT_NEAR(layer->getMarker()->getPositionY(), end.y, 0.01f);
    }
}

TEST_F(LevelMapLayout, NodesArePlacedFromNumbersOrText) {
    useLayout("gap");
    levels->playLevel(9);
    ASSERT_NE(openMap(), nullptr);
    EXPECT_EQ(mapLayer()->itemForTag(0)->getPosition(), engine::Vec2(-200, 400));
    EXPECT_EQ(mapLayer()->itemForTag(9)->getPosition(), engine::Vec2(200, 4000));
}

TEST_F(LevelMapLayout, AnEmptyLayoutGivesAMapWithoutNodesAndACountPastTheLevelsIsCut) {
    struct Case {
        const char* layout;
        size_t nodes;
    };
    for (const Case& c : {Case{"empty", 0}, Case{"hugecount", 3}}) {
        SCOPED_TRACE(c.layout);
        useLayout(c.layout);
        levels->playLevel(2);
        ASSERT_NE(openAfterWin(2), nullptr);
        SelectLevelLayer* layer = mapLayer();
        EXPECT_EQ(layer->getLevelNodes().size(), c.nodes);
        ASSERT_NE(layer->getMarker(), nullptr);
        EXPECT_EQ(layer->getMapHeight(), 10 * 2048.0f) << "the pictures are there all the same";
        step(10);
    }
}

}  // namespace
}  // namespace bq::test
