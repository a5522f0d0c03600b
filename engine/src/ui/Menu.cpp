/*
 * Turns one touch at a time into highlighting and activating menu items. state_ goes from WAITING
 * to TRACKING when a touch lands on a usable item, and back when it ends, is cancelled, or the
 * menu leaves the scene. While tracking, selectedItem_ is the highlighted item under the finger,
 * or null when the finger is off them. The align methods lay children out around the menu's
 * origin.
 */
#include "engine/Menu.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/MenuItem.h"
#include "engine/Touch.h"

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(std::vector<MenuItem*>(items)); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    return createWith<Menu>([&](Menu& menu) { return menu.initWithArray(items); });
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size window = Director::getInstance()->getWinSize();
    setContentSize(window);
    setAnchorPoint(Vec2::ZERO);
    // The origin of the menu's space is the window's centre.
    setPosition(window.width / 2, window.height / 2);
    int z = 0;
    for (MenuItem* item : items) {
        // Rising z keeps list order as drawing order, so later items lie on top where they
        // overlap.
        if (item) addChild(item, z++);
    }

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
    listener->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    const auto& children = getChildren();
    // The item drawn last is on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // A hidden or disabled item is passed over, so a touch can reach a usable one beneath it.
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(touch->getLocation())) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // Refusing while TRACKING keeps a second finger from taking over the selection.
    if (state_ != State::WAITING || !isVisible() || !enabled_) return false;
    for (const Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) return false;
    }
    selectedItem_ = itemForTouch(touch);
    if (!selectedItem_) return false;
    state_ = State::TRACKING;
    selectedItem_->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (state_ != State::TRACKING) return;
    MenuItem* current = itemForTouch(touch);
    // Leaving the items sets selectedItem_ to null but tracking goes on, so sliding back, or onto
    // another item, highlights again.
    if (current == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = current;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (state_ != State::TRACKING) return;
    // State and selection are reset before the call-back, so if it takes the menu off the scene,
    // onExit() finds nothing left to cancel.
    state_ = State::WAITING;
    // Keep the menu alive while an item's call-back replaces the scene or removes us.
    RefPtr<Menu> keepAlive(this);
    MenuItem* item = selectedItem_;
    selectedItem_ = nullptr;
    if (!item) return;
    // Must come before activate(): a toggle passes unselected() to its current sub-item, and
    // activate() moves on to the next one.
    item->unselected();
    if (item->containsWorldPoint(touch->getLocation())) item->activate();
}

void Menu::onTouchCancelled() {
    if (state_ != State::TRACKING) return;
    state_ = State::WAITING;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
}

void Menu::onExit() {
    // Otherwise the item would stay highlighted and the menu, still TRACKING, would refuse touches
    // on its return.
    onTouchCancelled();
    Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    if (child == selectedItem_) {
        // Forgets the item so that later events of the same touch do not use a pointer to a
        // removed child.
        selectedItem_ = nullptr;
        state_ = State::WAITING;
    }
    Layer::removeChild(child, cleanup);
}

void Menu::alignItemsVertically(float padding) {
    // Starting at -padding leaves one gap fewer than there are items. Two items 40 high with
    // padding 10 give 90, so y starts at 45 and the centres land at 25 and -25. The first child is
    // at the top.
    float height = -padding;
    for (Node* child : getChildren()) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2;
    for (Node* child : getChildren()) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    // Same sum along x, first child leftmost: two items 30 wide with padding 10 give 70 and
    // centres at -20 and 20.
    float width = -padding;
    for (Node* child : getChildren()) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2;
    for (Node* child : getChildren()) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

} // namespace engine
