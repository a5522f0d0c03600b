#pragma once
// One level node of the level map: the level button with its number and up to three stars, or
// the lock of a level not yet reached. A level opened by the last win shows the lock for 1 s
// and then pops open (the unlock effect).

#include "engine/Node.h"

namespace engine {
class Label;
class Menu;
class Sprite;
}

// Told when the player taps an open level node.
class EventItemLv {
public:
    virtual ~EventItemLv() = default;
    virtual void onItemSelected(int level) = 0;
};

class ItemLevel : public engine::Node {
public:
    // The node of level index `level` (0-based); `listener` is not owned.
    static ItemLevel* create(EventItemLv* listener, int level);
    bool init(EventItemLv* listener, int level);

    int getLevel() const { return level; }
    // Where star `index` (0 to 2) sits around the node's centre.
    static engine::Vec2 getPosForStar(int index);
    // The level button's call-back: an open node tells its listener.
    void onSelected(engine::Ref* sender);
    // End of the unlock effect: the node opens and pops in.
    void onEffectMaxLvDone();

    virtual engine::Size getSize() const { return size; }
    virtual void setSize(const engine::Size& value) { size = value; }

    engine::Menu* getMenu() const { return menu; }
    engine::Node* getContentNode() const { return contentNode; }
    engine::Label* getNumberLabel() const { return numberLabel; }
    // The lock picture; null for a node that was open when built.
    engine::Sprite* getLockSprite() const { return lockSprite; }

private:
    void showLocked();

    engine::Size size;
    engine::Menu* menu = nullptr;
    engine::Label* numberLabel = nullptr;
    engine::Node* contentNode = nullptr;
    engine::Sprite* lockSprite = nullptr;
    EventItemLv* listener = nullptr;
    int level = 0;
};
