/*
 * Builds the level map and scrolls it by moving a single node, mapNode, which carries the
 * pictures, the level nodes and the marker; the top bar and the menu hang on the layer itself and
 * stay still. The order in init matters: createBackground makes mapNode and mapHeight, loadMap
 * adds the level nodes to it, and createMarker needs all three. The touch handlers set
 * scrollVelocity and isTouchReleased, and update reads them each frame to let the map glide. Taps
 * on buttons and level nodes end in a popup notification, a sound switch or a scene change.
 */
#include "screens/SelectLevelLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "GameManager.h"
#include "LevelManager.h"
#include "Lib/Utilities.h"
#include "Lib/PopupManager.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "platform/FlurryHelper.h"
#include "platform/GAManager.h"
#include "screens/SoundToggles.h"

using namespace engine;

namespace {

constexpr int kMapPictureCount = 10;
constexpr int kDistinctMapPictures = 6;
// The design height: a move may take the map this far down before the window bound applies.
constexpr float kDesignHeight = 2048;
// Points of speed a glide loses each frame.
constexpr float kGlideLossPerFrame = 2;
// The marker stands this far above its level node.
const Vec2 kMarkerLift{0, 200};
constexpr float kMarkerWalkSeconds = 1.0f;
// Puts the coin and its count above the bar and the menu, which are both at 1.
constexpr int kTopBarZ = 1001;

// These order the children of mapNode only: pictures at the back, level nodes over them, the
// marker in front.
constexpr int kMapPictureZ = 0, kLevelNodeZ = 1, kMarkerZ = 3;

}  // namespace

SelectLevelLayer* SelectLevelLayer::create() { return createAndInit<SelectLevelLayer>(); }

bool SelectLevelLayer::init() {
    if (!Layer::init()) return false;
    GAManager::trackingScreen("SelectLevelScreen");
    FlurryHelper::trackingEvent("SelectLevelScreen");

    createTopBar();
    createBackground();
    loadMap();

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    // A cancelled touch must count as a release too; otherwise isTouchReleased would stay false
    // and update would not glide until a later touch ended.
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    isTouchReleased = true;

    createMarker();
    scheduleUpdate();
    if (GameManager::getInstance()->isSignedIn) LevelManager::getInstance()->checkFulFillExchange();
    return true;
}

void SelectLevelLayer::createTopBar() {
    const Size win = Director::getInstance()->getWinSize();
    const float W = win.width, H = win.height;
    LevelManager* levels = LevelManager::getInstance();

    if (Sprite* bar = Sprite::createWithSpriteFrameName("top_bar_map.png")) {
        bar->setAnchorPoint({0, 1});
        bar->setPosition(0, H);
        addChild(bar, 1);
    }
    const Vec2 starPlace(2 * W / 3 - 150, H - 100);
    if (Sprite* star = Sprite::createWithSpriteFrameName("icon_star_win.png")) {
        star->setScale(0.44f);
        star->setPosition(starPlace);
        addChild(star, 2);
    }
    const std::string stars = std::to_string(levels->getTotalStar()) + "/" + std::to_string(kMaxLevels * 3);
    if (Label* starLabel = Label::createWithBMFont("font_white.fnt", stars)) {
        // Anchored at its left edge, the text grows to the right, away from the star, as the count
        // gets longer.
        starLabel->setAnchorPoint({0, 0.5f});
        starLabel->setPosition(starPlace + Vec2(80, 0));
        addChild(starLabel, 2, kMapStarLabel);
    }
    if (Sprite* coin = Sprite::createWithSpriteFrameName("icon_coin.png")) {
        coin->setScale(1.15f);
        coin->setPosition(150, H - 110);
        coin->setOpacity(0);
        coin->runAction(FadeIn::create(1.0f));
        addChild(coin, kTopBarZ);
    }
    if (Label* coins = Label::createWithBMFont("font_yellow.fnt", std::to_string(levels->getSaveData().currcoin))) {
        coins->setAnchorPoint({0, 0.5f});
        coins->setPosition(200, H - 100);
        coins->setOpacity(0);
        coins->runAction(FadeIn::create(1.0f));
        // update finds the label by this tag to refresh the amount.
        addChild(coins, kTopBarZ, kMapCoinLabel);
    }

    auto select = [this](Ref* sender) { onSeleted(sender); };
    levelMenu = Menu::create();
    // With the menu at the origin, the items' positions below are the layer's own coordinates.
    levelMenu->setPosition(0, 0);
    if (MenuItemImage* addCoin = MenuItemImage::create("btn_addcoin_0.png", "btn_addcoin_0.png", select)) {
        // Both states use the same picture, so the pressed one is made slightly smaller. Its
        // anchor and position are moved to the middle first, so that it shrinks towards the centre
        // of the button and not towards a corner.
        if (Node* pressed = addCoin->getSelectedImage()) {
            const Size size = addCoin->getContentSize();
            pressed->setAnchorPoint({0.5f, 0.5f});
            pressed->setPosition(size.width / 2, size.height / 2);
            pressed->setScale(0.95f);
        }
        addCoin->setPosition(W / 2 - 70, H - 100);
        levelMenu->addChild(addCoin, 0, kMapAddCoin);
    }
    Sprite* backUp = Sprite::createWithSpriteFrameName("btn_play_0.png");
    Sprite* backDown = Sprite::createWithSpriteFrameName("btn_play_1.png");
    // The back button is the play button mirrored. It needs both pictures; if one is missing, the
    // map goes without this button.
    if (backUp && backDown) {
        backUp->setFlippedX(true);
        backDown->setFlippedX(true);
        MenuItemSprite* back = MenuItemSprite::create(backUp, backDown, select);
        back->setScale(0.4f);
        back->setPosition(180, 320);
        levelMenu->addChild(back, 0, kMapBack);
    }
    if (MenuItemToggle* effects = makeSoundToggle(SoundSwitch::kEffects, select)) {
        effects->setPosition(W - 100, 300);
        levelMenu->addChild(effects, 0, kMapEffects);
        effects->setName("itemeffect");
    }
    if (MenuItemToggle* music = makeSoundToggle(SoundSwitch::kMusic, select)) {
        music->setPosition(W - 300, 300);
        levelMenu->addChild(music, 0, kMapMusic);
        music->setName("itemmusic");
    }
    addChild(levelMenu.get(), 1);
}

void SelectLevelLayer::createBackground() {
    const Size win = Director::getInstance()->getWinSize();
    mapNode = Node::create();
    mapNode->setPosition(win.width / 2, 0);
    addChild(mapNode.get(), 0);
    mapHeight = 0;
    for (int i = 0; i < kMapPictureCount; ++i) {
        // Pictures 0 to 5 use map_1 to map_6, and pictures 6 to 9 start again with map_1 to map_4.
        Sprite* picture = Sprite::create("map_" + std::to_string(i % kDistinctMapPictures + 1) + ".jpg");
        // A missing picture leaves no gap: mapHeight does not grow, so the next picture takes its
        // place.
        if (!picture) continue;
        picture->setAnchorPoint({0.5f, 0});
        // mapHeight is the top edge of the stack so far. With pictures 1000 high, the second would
        // start at y 1000 and ten would end at 10000.
        picture->setPosition(0, mapHeight);
        mapNode->addChild(picture, kMapPictureZ);
        mapHeight += picture->getContentSize().height;
    }
}

void SelectLevelLayer::loadMap() {
    mapLayout = FileUtils::getInstance()->getValueMapFromFile("map.xml");
    // Without a layout the map has no level nodes; markerNodeFor then returns null, which
    // createMarker allows for.
    if (mapLayout.empty()) return;
    // Only levels the game has can get a node, whatever count the file claims.
    const int count = std::clamp(valueForKey(mapLayout, "totalitem").asInt(), 0, kMaxLevels);
    for (int k = 1; k <= count; ++k) {
        const Value& entry = valueForKey(mapLayout, "item" + std::to_string(k));
        if (entry.getType() != Value::Type::MAP) continue;  // a node the layout lacks
        const ValueMap& place = entry.asValueMap();
        // The layout counts from 1 and the game from 0, so "item1" is level index 0.
        ItemLevel* node = ItemLevel::create(this, k - 1);
        if (!node) continue;
        // The position is relative to mapNode, which stands at the window's middle: x 0 is the
        // centre line and y is measured from the map's lower edge.
        node->setPosition(valueForKey(place, "x").asFloat(), valueForKey(place, "y").asFloat());
        mapNode->addChild(node, kLevelNodeZ);
        levelNodes.emplace_back(node);
    }
}

ItemLevel* SelectLevelLayer::itemForTag(int tag) const {
    for (const auto& node : levelNodes)
        if (node->getTag() == tag) return node.get();
    return nullptr;
}

// Searches outwards from the level. With nodes for 3 and 7 only, level 5 finds nothing at
// distances 0 and 1, and at distance 2 it meets 3 before 7.
ItemLevel* SelectLevelLayer::markerNodeFor(int level) const {
    // Ties go to the lower level: the marker never stands ahead of the player.
    for (int distance = 0; distance < kMaxLevels; ++distance) {
        if (ItemLevel* below = itemForTag(level - distance)) return below;
        if (ItemLevel* above = itemForTag(level + distance)) return above;
    }
    return nullptr;
}

void SelectLevelLayer::createMarker() {
    LevelManager* levels = LevelManager::getInstance();
    const Size win = Director::getInstance()->getWinSize();
    // Every level with a node gets the marker on it, the last one included.
    const int current = levels->getCurrMapId();
    ItemLevel* target = markerNodeFor(current);
    // With no node at all, the marker stands at (0, 200) on the map.
    const Vec2 place = (target ? target->getPosition() : Vec2()) + kMarkerLift;

    marker = Node::create();
    mapNode->addChild(marker, kMarkerZ);
    marker->setPosition(place);
    if (levels->advanceMarker) {
        // The walk comes from the level before; there is none to come from when either node is
        // missing from the layout.
        ItemLevel* from = itemForTag(current - 1);
        // The tag check rules out a substitute from markerNodeFor: the marker walks only when the
        // current level has its own node. Otherwise it stays at the place set above.
        if (from && target && target->getTag() == current) {
            marker->setPosition(from->getPosition() + kMarkerLift);
            marker->runAction(MoveTo::create(kMarkerWalkSeconds, place));
        }
        // Cleared even when no walk was possible, so that a later visit does not repeat it.
        levels->advanceMarker = false;
    }
    if (Armature* penguin = Armature::create("PenguinAnim")) {
        penguin->setScale(0.75f);
        penguin->getAnimation()->play("preselected", -1, 1);
        marker->addChild(penguin);
        // The penguin hops inside the marker, so the hop and the walk never fight over one position.
        penguin->runAction(RepeatForever::create(JumpBy::create(1.0f, Vec2(), 100, 1)));
    }

    // Brings the target to the middle of the window, then keeps the map's edges outside it. In a
    // window 2048 high, a node at y 3000 gives 1024 - 3000 = -1976, while a node at y 500 gives
    // 524, which is cut to 0.
    float y = std::trunc(win.height / 2 - (target ? target->getPositionY() : 0));
    if (y > 0) y = 0;
    const float lowest = std::trunc(win.height - mapHeight);
    if (y < lowest) y = lowest;
    mapNode->setPositionY(y);
}

void SelectLevelLayer::scrollTo(float y) {
    const float windowHeight = Director::getInstance()->getWinSize().height;
    // A y of 0 or more is refused, not cut to 0, so the map stays where it was. From -3 with a
    // speed of 10, the glide asks for 5, 3 and 1 in vain and then reaches -1.
    if (y < 0 && y > kDesignHeight - mapHeight) mapNode->setPositionY(y);
    // In a window taller than the design height, the test above lets y go below the window's
    // bound; this line brings the map back to it.
    if (y < windowHeight - mapHeight) mapNode->setPositionY(windowHeight - mapHeight);
}

void SelectLevelLayer::update(float) {
    // Read anew each frame, so a changed balance shows without any notification to this layer.
    if (auto* coins = dynamic_cast<Label*>(getChildByTag(kMapCoinLabel)))
        coins->setString(std::to_string(LevelManager::getInstance()->getSaveData().currcoin));
    // While the finger is down, onTouchMoved moves the map; gliding as well would add the same
    // movement twice.
    if (!isTouchReleased) return;
    // The bound at 0 keeps the loss from reversing the glide: 5 becomes 3, 1 and then 0, not -1.
    if (scrollVelocity.y > 0) scrollVelocity.y = std::max(0.0f, scrollVelocity.y - kGlideLossPerFrame);
    else if (scrollVelocity.y < 0) scrollVelocity.y = std::min(0.0f, scrollVelocity.y + kGlideLossPerFrame);
    scrollTo(scrollVelocity.y + mapNode->getPositionY());
}

// The glide speed is kept, so a touch without movement only pauses a running glide. Returning true
// claims the touch, which brings the later move and end events here.
bool SelectLevelLayer::onTouchBegan(Touch* touch, Event*) {
    lastTouch = touch->getLocation();
    isTouchReleased = false;
    return true;
}

void SelectLevelLayer::onTouchMoved(Touch* touch, Event*) {
    const Vec2 point = touch->getLocation();
    scrollVelocity = point - lastTouch;
    const float y = mapNode->getPositionY() + scrollVelocity.y;
    const float windowHeight = Director::getInstance()->getWinSize().height;
    if (y < 0 && y > kDesignHeight - mapHeight) {
        mapNode->setPositionY(y);
        // The reference point follows the finger only when the map has moved. With the map at -10
        // and the last point at 500, a move to 520 asks for 10 and is refused; coming back to 505
        // is measured from 500 and gives -5.
        lastTouch = point;
    }
    if (y < windowHeight - mapHeight) mapNode->setPositionY(windowHeight - mapHeight);
}

void SelectLevelLayer::onTouchEnded(Touch*, Event*) { isTouchReleased = true; }

void SelectLevelLayer::onSeleted(Ref* sender) {
    auto* item = dynamic_cast<MenuItem*>(sender);
    if (!item) return;
    GameManager::getInstance()->playEffect("sounds/bn_pressed.mp3");
    switch (item->getTag()) {
    case kMapAddCoin:
        PopupManager::getInstance()->showPopup("show_shop");
        break;
    case kMapBack:
        item->runAction(Sequence::create({ScaleTo::create(0.1f, 0.64f), ScaleTo::create(0.1f, 1.04f),
                                          ScaleTo::create(0.1f, 0.72f), ScaleTo::create(0.1f, 0.8f)}));
        backToTitle();
        break;
    case kMapEffects:
        // The cast holds because createTopBar gives this tag and the music tag to toggles only.
        applySoundToggle(SoundSwitch::kEffects, static_cast<MenuItemToggle*>(item));
        break;
    case kMapMusic:
        applySoundToggle(SoundSwitch::kMusic, static_cast<MenuItemToggle*>(item));
        break;
    default:
        break;
    }
}

void SelectLevelLayer::backToTitle() {
    // The next visit to the map shows no walk and opens no booster popup.
    LevelManager* levels = LevelManager::getInstance();
    levels->advanceMarker = false;
    levels->setIsShowPopItem(false);
    GameManager::getInstance()->runSceneWithID(kSceneMenu);
}

void SelectLevelLayer::onItemSelected(int level) {
    // The level nodes are not items of this menu, so its enabled state has to be checked here for
    // it to block them too.
    if (!levelMenu->isEnabled()) return;
    // A level the table refuses says why and opens no booster choice (nothing is paid for it).
    if (std::string problem = LevelManager::getInstance()->getLevelProblem(level); !problem.empty()) {
        Utilities::pushLog(problem.c_str());
        return;
    }
    // The level is set before the notification goes out, so it is already known when the booster
    // popup opens.
    LevelManager::getInstance()->setTempLevel(level);
    PopupManager::getInstance()->showPopup("show_popup_item");
}
