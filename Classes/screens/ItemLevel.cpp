/*
 * Builds a level node in its open form first, then covers it with a lock when the level is not
 * playable or was only just opened. What belongs to the open form hangs under contentNode, except
 * the number label, which sits directly on the node and so has to be hidden, shown and scaled
 * separately. A fresh unlock goes through showLocked, a delay run on the lock sprite, and finally
 * onEffectMaxLvDone, which brings the open form back.
 */
#include "screens/ItemLevel.h"

#include <string>

#include "LevelManager.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
constexpr int kStarCount = 3;
constexpr float kUnlockSeconds = 1.0f;
}  // namespace

ItemLevel* ItemLevel::create(EventItemLv* listener, int level) { return createAndInit<ItemLevel>(listener, level); }

// An index outside 0 to 2 gives the node's origin instead of reading past the table. Star 1 sits
// at y -80, 10 above its neighbours.
Vec2 ItemLevel::getPosForStar(int index) {
    static const Vec2 places[kStarCount] = {{-70, -90}, {0, -80}, {70, -90}};
    return index >= 0 && index < kStarCount ? places[index] : Vec2();
}

bool ItemLevel::init(EventItemLv* itemListener, int itemLevel) {
    if (!Node::init()) return false;
    listener = itemListener;
    level = itemLevel;
    contentNode = Node::create();
    addChild(contentNode, 0);
    menu = Menu::create();
    menu->setPosition(0, 0);
    contentNode->addChild(menu);

    MenuItemImage* button = MenuItemImage::create("btn_lvmap_on.png", "btn_lvmap_on.png", [this](Ref* sender) { onSelected(sender); });
    if (button) {
        button->setPosition(0, 0);
        menu->addChild(button);
    }
    if ((numberLabel = Label::createWithBMFont("font_white.fnt", std::to_string(level + 1)))) {
        numberLabel->setScale(0.8f);
        numberLabel->setPosition(0, 15);
        addChild(numberLabel, 1);
    }
    LevelManager* levels = LevelManager::getInstance();
    const int stars = levels->getStar(level);
    // Each place gets an unlit star and, while i is below the count, a lit one above it (z 3 over
    // 2). With 2 stars, places 0 and 1 are lit and place 2 stays unlit; a count above 3 lights no
    // more than three.
    for (int i = 0; i < kStarCount; ++i) {
        if (Sprite* off = Sprite::createWithSpriteFrameName("icon_star_lv_off.png")) {
            off->setPosition(getPosForStar(i));
            contentNode->addChild(off, 2);
        }
        if (i >= stars) continue;
        if (Sprite* on = Sprite::createWithSpriteFrameName("icon_star_lv_on.png")) {
            on->setPosition(getPosForStar(i));
            contentNode->addChild(on, 3);
        }
    }

    // A playable level stays open as built unless all the unlock conditions hold. Clearing the
    // flag as the effect starts keeps it from playing again when the map is next built.
    if (!levels->getMapLevelPlayable(level)) {
        showLocked();
    } else if (levels->advanceMarker && levels->getSaveData().playableid == level && level == levels->getCurrMapId() &&
               levels->getIsNewLevelUnlocked()) {
        // Opened by the win just played: locked for a second, then it pops open.
        levels->setIsNewLevelUnlocked(false);
        showLocked();
        if (lockSprite) {
            // The lock carries the timer: it stays for 1 s, vanishes in a zero-length fade, then
            // the node opens. It is faded, not removed, so lockSprite remains set.
            lockSprite->runAction(Sequence::create({DelayTime::create(kUnlockSeconds), FadeOut::create(0),
                                                    CallFunc::create([this] { onEffectMaxLvDone(); })}));
        } else {
            // With no lock picture there is nothing to run the delay on, so the node opens at
            // once; otherwise it would stay hidden and disabled.
            onEffectMaxLvDone();
        }
    }
    if (button) setSize(button->getContentSize());
    setTag(level);
    return true;
}

void ItemLevel::showLocked() {
    contentNode->setVisible(false);
    menu->setEnabled(false);
    if (numberLabel) numberLabel->setVisible(false);
    if ((lockSprite = Sprite::createWithSpriteFrameName("btn_lvmap_off.png"))) addChild(lockSprite, 1);
}

// The content's visibility doubles as the "open" state, so a call on a locked node is ignored even
// if it does not come from the menu.
void ItemLevel::onSelected(Ref*) {
    if (contentNode->isVisible() && listener) listener->onItemSelected(level);
}

// The button works from the first frame of the pop, not from its end. Content and number both grow
// from 0, and the elastic ease overshoots full size before it settles.
void ItemLevel::onEffectMaxLvDone() {
    contentNode->setVisible(true);
    menu->setEnabled(true);
    contentNode->setScale(0);
    contentNode->runAction(EaseElasticOut::create(ScaleTo::create(kUnlockSeconds, 1.0f)));
    if (numberLabel) {
        numberLabel->setVisible(true);
        numberLabel->setScale(0);
        numberLabel->runAction(EaseElasticOut::create(ScaleTo::create(kUnlockSeconds, 1.0f)));
    }
}
