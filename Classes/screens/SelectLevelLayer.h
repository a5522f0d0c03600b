#pragma once
// The level map: ten map pictures stacked into one tall map that the finger scrolls (with
// inertia after release), the level nodes placed by "map.xml", the penguin marker on the current
// level, and the top bar (stars, coins, add-coin button), back button and sound switches.
//
// Scrolling: a move shifts the map by the finger's movement; after release the last movement
// per event goes on and loses 2 points each frame. The map's y stays within
// [window height − map height, 0].

#include <vector>

#include "engine/Layer.h"
#include "engine/Value.h"
#include "screens/ItemLevel.h"

namespace engine {
class Menu;
class Touch;
class Event;
}

// Tags of the map's controls and top-bar labels.
enum eLevelMapControl {
    kMapAddCoin = 3,
    kMapBack = 4,
    kMapEffects = 5,
    kMapMusic = 6,
    kMapCoinLabel = 103,
    kMapStarLabel = 104,
};

class SelectLevelLayer : public engine::Layer, public EventItemLv {
public:
    static SelectLevelLayer* create();
    bool init() override;
    void createBackground();
    void loadMap();
    // The level node of level index `tag`, or null when the layout has none.
    ItemLevel* itemForTag(int tag) const;
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onSeleted(engine::Ref* sender);
    // A tap on an open level: it becomes the level to start, and the booster popup opens.
    void onItemSelected(int level) override;
    // The back button's way out: to the title, forgetting the walk and the booster popup.
    void backToTitle();

    engine::Node* getMapNode() const { return mapNode.get(); }
    engine::Menu* getLevelMenu() const { return levelMenu.get(); }
    // The penguin marker (it walks; the armature inside it hops).
    engine::Node* getMarker() const { return marker; }
    float getMapHeight() const { return mapHeight; }
    const std::vector<engine::RefPtr<ItemLevel>>& getLevelNodes() const { return levelNodes; }
    float getScrollVelocityY() const { return scrollVelocity.y; }
    bool getIsTouchReleased() const { return isTouchReleased; }
    // The node the marker stands on for level index `level`: its own, else the nearest the
    // layout has (null when it has none).
    ItemLevel* markerNodeFor(int level) const;

private:
    void createTopBar();
    void createMarker();
    // Moves the map to `y` when it lies within the scroll range, then keeps the map's lower edge
    // no higher than the window's bottom.
    void scrollTo(float y);

    engine::Vec2 lastTouch;
    engine::Vec2 scrollVelocity;
    engine::RefPtr<engine::Node> mapNode;
    engine::RefPtr<engine::Menu> levelMenu;
    float mapHeight = 0;
    std::vector<engine::RefPtr<ItemLevel>> levelNodes;
    bool isTouchReleased = true;
    engine::ValueMap mapLayout;
    engine::Node* marker = nullptr;
};
