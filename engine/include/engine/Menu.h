#pragma once
// A menu: a layer of MenuItems that turns touches into item activations.
//
// The menu fills the window with its origin at the window's centre, unless it is given a
// position: items are placed in the menu's space. It claims (and swallows) a touch only when the
// touch lands on an enabled, visible item while the menu is visible and enabled and all its
// ancestors are visible. The item under the finger is highlighted; lifting the finger on an item
// activates it; lifting it elsewhere activates nothing.

#include <initializer_list>
#include <vector>

#include "engine/Layer.h"

namespace engine {

class MenuItem;
class EventListenerTouchOneByOne;

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item a finger is on now (highlighted), if any.
    MenuItem* getSelectedItem() const { return selectedItem_; }

    // Lines the items up through the menu's origin with `padding` points between them.
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled();
    MenuItem* itemForTouch(const Touch* touch) const;

    enum class State { WAITING, TRACKING };
    State state_ = State::WAITING;
    MenuItem* selectedItem_ = nullptr;
    bool enabled_ = true;
};

} // namespace engine
