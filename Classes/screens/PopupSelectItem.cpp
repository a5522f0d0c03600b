/*
 * Sells boosters before a level and keeps the coins in step with the picks. init builds the slots
 * once; Show resets them for each opening from the save record and the temporary level. A tap
 * reaches onSelected, which calls pick or unpick to move coins at once and flip the slot's entry
 * in `selected`. That array is then either handed to LevelManager by onChangeScene or turned into
 * a refund by Hide, and playPressed decides which, so it must be set before Hide runs.
 */
#include "screens/PopupSelectItem.h"

#include <string>

#include "GameManager.h"
#include "LevelManager.h"
#include "Lib/Utilities.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"

using namespace engine;

namespace {
constexpr int kMenuZ = 100;
constexpr int kLabelZ = 101;
constexpr int kSlotPictureZ = 2, kCheckZ = 3, kPriceZ = 4, kLockZ = 5;
constexpr float kCheckSeconds = 0.15f;
constexpr float kCheckBigScale = 4;
constexpr float kLockScale = 1.5f;
// Dividing the label's wrap width by this cancels the scaling: a background 900 wide gives (900 -
// 350) / 0.55 = 1000 label units, which are drawn 550 wide.
constexpr float kDetailScale = 0.55f;
constexpr const char* kNoItem = "No item selected";
constexpr const char* kNoMoney = "Not enough money";

// What each slot gives in play: 0 a bomb and 1 a colour clear to drag onto the board, 2 scores
// times 1.5, 3 one pet colour fewer. Picture and text follow what the slot gives.
struct SlotLook {
    const char* picture;
    const char* description;
};
// Indexed by booster, in the same order as kItemPrices, kItemUnlockLevels, `selected`, the save
// record's items and the slot tags, so a reordering has to touch them all.
constexpr SlotLook kSlots[kBoosterCount] = {
    {"item_bomb_0.png", "It can bomb the pets with- in a certain range."},
    {"item_magic_0.png", "It can eliminate the pets of a certain color."},
    {"item_score_extra.png", "It will be multyply your score by 1.5X!"},
    {"item_axe_0.png", "The number of pets will be reduced by one."},
};

void playEffect(const char* file) { GameManager::getInstance()->playEffect(file); }
}

PopupSelectItem* PopupSelectItem::create() { return createAndInit<PopupSelectItem>(); }

// The slot must be from 0 to kBoosterCount - 1, as it is in the callers below; the range is not
// tested here.
const char* PopupSelectItem::pictureOf(int slot) { return kSlots[slot].picture; }
const char* PopupSelectItem::descriptionOf(int slot) { return kSlots[slot].description; }

std::string PopupSelectItem::unlockHint(int slot) {
    return "unlock at level " + std::to_string(kItemUnlockLevels[slot]);
}

bool PopupSelectItem::init() {
    if (!BasePopup::init("box_shopcoin.png")) return false;
    const float bw = backgroundSize.width, bh = backgroundSize.height;
    auto select = [this](Ref* sender) { onSelected(static_cast<Node*>(sender)); };

    menu = addMenu(kMenuZ);
    addCloseButton(menu, select);
    if (Sprite* pet = Sprite::createWithSpriteFrameName("pet_congrats.png")) {
        pet->setPosition(bw / 2 - 20, bh + 32);
        background->addChild(pet, 2);
    }
    if (Sprite* frame = Sprite::createWithSpriteFrameName("slot_popupplay.png")) {
        frame->setPosition(bw / 2, bh * 0.56f);
        background->addChild(frame, 2);
    }
    if (MenuItemSprite* play = makeButton("btn_empty_0.png", "btn_empty_1.png", select)) {
        play->setPosition(bw / 2, bh * 0.27f);
        const Size size = play->getContentSize();
        addCaption(play, "font_button.fnt", "PLAY", {size.width / 2, size.height / 2 + 40}, size.width * 0.8f);
        // The play tag, 11, lies outside the slot tags 0 to 3 used in this same menu, so
        // onSelected can tell them apart by tag alone.
        menu->addChild(play, 1, kPlayTag);
    }

    for (int i = 0; i < kBoosterCount; ++i) {
        selected[i] = false;
        // Both states look alike: the toggle's state means nothing, `selected` does.
        auto state = [] { return MenuItemSprite::create(Sprite::createWithSpriteFrameName("item_slot.png"), nullptr); };
        MenuItemSprite* on = state();
        MenuItemSprite* off = state();
        if (!on || !off) continue;
        MenuItemToggle* slot = MenuItemToggle::createWithCallback(select, {on, off});
        const Size size = slot->getContentSize();
        // Neighbours are one slot width plus 50 apart: slots 200 wide would stand at x 300, 550,
        // 800 and 1050.
        slot->setPosition((size.width + 50) * static_cast<float>(i) + 300, bh * 0.62f);
        menu->addChild(slot, 1, i);
        if (Sprite* picture = Sprite::createWithSpriteFrameName(pictureOf(i))) {
            picture->setPosition(size.width / 2, size.height / 2 + 60);
            slot->addChild(picture, kSlotPictureZ);
        }
        if (Sprite* check = Sprite::createWithSpriteFrameName("symbol_check.png")) {
            check->setPosition(size.width / 2, size.height / 2 - 40);
            check->setVisible(false);
            // The child tags 1 to 3 repeat some slot tags without a clash, because they are looked
            // up in the slot and not in the menu.
            slot->addChild(check, kCheckZ, kCheckTag);
        }
        if (Sprite* lock = Sprite::createWithSpriteFrameName("icon_lock.png")) {
            lock->setPosition(size.width / 2, size.height / 2 - 60);
            lock->setScale(kLockScale);
            slot->addChild(lock, kLockZ, kLockTag);
        }
        if (Label* price = Label::createWithBMFont("font_yellow.fnt", std::to_string(kItemPrices[i]),
                                                   TextHAlignment::CENTER)) {
            price->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            price->setScale(0.4f);
            price->setPosition(74, 44);
            slot->addChild(price, kPriceZ, kPriceTag);
        }
    }

    detailLabel = Label::createWithBMFont("font_yellow.fnt", kNoItem);
    if (detailLabel) {
        // The box is bw - 350 wide as drawn, at the label's scale: the descriptions then take two
        // lines inside the slot frame rather than four running down over PLAY.
        detailLabel->setDimensions((bw - 350) / kDetailScale, 400);
        detailLabel->setAlignment(TextHAlignment::LEFT, TextVAlignment::TOP);
        detailLabel->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        detailLabel->setPosition(bw / 2, bh / 2 - 70);
        detailLabel->setScale(kDetailScale);
        background->addChild(detailLabel, kLabelZ, "lbdetail");
    }
    levelLabel = Label::createWithBMFont("font_yellow.fnt", "LEVEL 1");
    if (levelLabel) {
        levelLabel->setScale(1.52f);
        levelLabel->setPosition(bw / 2, bh - 254);
        background->addChild(levelLabel.get(), kLabelZ, "labellv");
    }
    playPressed = false;
    setPopCloseType(kCloseControlsOnly);
    return true;
}

Node* PopupSelectItem::getSlot(int slot) const {
    return menu && slot >= 0 && slot < kBoosterCount ? menu->getChildByTag(slot) : nullptr;
}

void PopupSelectItem::Show() {
    LevelManager* levels = LevelManager::getInstance();
    const strSaveData save = levels->getSaveData();
    playEffect("sounds/target_board.mp3");
    BasePopup::Show();
    // A new opening: nothing paid, nothing played yet (an earlier PLAY whose scene change was
    // refused must not keep this opening from giving its coins back).
    playPressed = false;

    // Levels count from 0 in LevelManager but from 1 in the text and in kItemUnlockLevels:
    // temporary level 14 is shown as LEVEL 15 and reaches the unlock level of slot 1.
    const int levelNumber = levels->getTempLevel() + 1;
    if (levelLabel) levelLabel->setString("LEVEL " + std::to_string(levelNumber));
    if (detailLabel) detailLabel->setString(kNoItem);
    for (int i = 0; i < kBoosterCount; ++i) {
        selected[i] = false;
        prepareSlot(i, save.items[i], levelNumber);
    }
}

void PopupSelectItem::prepareSlot(int slot, bool unlocked, int levelNumber) {
    Node* item = getSlot(slot);
    if (!item) return;
    Node* check = item->getChildByTag(kCheckTag);
    Node* lock = item->getChildByTag(kLockTag);
    Node* price = item->getChildByTag(kPriceTag);
    // Whatever an earlier opening left running (a check mark fading, a lock bursting) ends here.
    for (Node* node : {check, lock, price}) {
        if (!node) continue;
        node->stopAllActions();
        // Stopping a fade leaves the opacity wherever it had got to, so it is set back to full;
        // the lock's scale is restored below for the same reason.
        node->setOpacity(255);
    }
    if (check) check->setVisible(false);
    if (lock) lock->setScale(kLockScale);

    if (unlocked) {
        if (lock) lock->setVisible(false);
        if (price) price->setVisible(true);
    } else if (levelNumber < kItemUnlockLevels[slot]) {
        if (lock) lock->setVisible(true);
        if (price) price->setVisible(false);
    } else {
        // Reached for the first time: the lock bursts and the price fades in, once for good.
        if (lock) {
            lock->setVisible(true);
            // The lock waits one second, grows for one and fades for one. The price waits two, so
            // both fades run together from second 2 to second 3.
            lock->runAction(Sequence::create({DelayTime::create(1.0f), ScaleTo::create(1.0f, 4),
                                              FadeOut::create(1.0f)}));
        }
        if (price) {
            price->setVisible(true);
            price->setOpacity(0);
            price->runAction(Sequence::create({DelayTime::create(2.0f), FadeIn::create(1.0f)}));
        }
        // The unlock is asked for at once rather than at the end of the animation, so closing the
        // dialog early can't cancel it.
        LevelManager::getInstance()->activeItem(slot);
    }
}

void PopupSelectItem::onSelected(Node* sender) {
    // Taps while the dialog closes (a second close, PLAY after close) do nothing.
    if (isClosing()) return;
    if (sender->getName() == "itemclose") {
        Hide();
        return;
    }
    const int tag = sender->getTag();
    if (tag == kPlayTag) {
        onChangeScene();
        return;
    }
    if (tag < 0 || tag >= kBoosterCount) return;
    const strSaveData save = LevelManager::getInstance()->getSaveData();
    const int levelNumber = LevelManager::getInstance()->getTempLevel() + 1;
    // Checked before the coins, so that a picked booster can be returned even when less than its
    // price is left.
    if (selected[tag]) {
        unpick(tag);
    } else if (save.currcoin < kItemPrices[tag]) {
        // Coins are tested before the lock, so the text has to choose. For slot 1, priced 800 and
        // offered from level 15, a player with 700 coins reads the unlock hint at level 10 and the
        // money message at level 20.
        if (detailLabel)
            detailLabel->setString(levelNumber < kItemUnlockLevels[tag] ? unlockHint(tag) : std::string(kNoMoney));
    } else if (save.items[tag]) {
        pick(tag);
    } else if (detailLabel) {
        detailLabel->setString(unlockHint(tag));
    }
}

void PopupSelectItem::pick(int slot) {
    // The coins leave now and not at PLAY. Hide goes by `selected` to work out the refund, so this
    // charge and the flag set below must stay together.
    LevelManager::getInstance()->addCoin(-kItemPrices[slot]);
    playEffect("sounds/booster_unlocked.mp3");
    Node* item = getSlot(slot);
    if (Node* check = item->getChildByTag(kCheckTag)) {
        // An unpick moments earlier may still be fading this mark and would hide it at its end, so
        // that run is stopped first.
        check->stopAllActions();
        check->setVisible(true);
        check->setOpacity(0);
        check->setScale(kCheckBigScale);
        check->runAction(Spawn::create({FadeIn::create(kCheckSeconds), ScaleTo::create(kCheckSeconds, 1)}));
    }
    if (Node* price = item->getChildByTag(kPriceTag)) price->setVisible(false);
    selected[slot] = true;
    if (detailLabel) detailLabel->setString(descriptionOf(slot));
}

void PopupSelectItem::unpick(int slot) {
    LevelManager::getInstance()->addCoin(kItemPrices[slot]);
    Node* item = getSlot(slot);
    if (Node* check = item->getChildByTag(kCheckTag)) {
        check->stopAllActions();
        check->setScale(1);
        // Grows and fades at the same time, then hides. The action needs its namespace, since
        // plain Hide would name this class's own method.
        check->runAction(Sequence::create({Spawn::create({ScaleTo::create(kCheckSeconds, kCheckBigScale),
                                                          FadeOut::create(kCheckSeconds)}),
                                           engine::Hide::create()}));
    }
    if (Node* price = item->getChildByTag(kPriceTag)) price->setVisible(true);
    selected[slot] = false;
    bool anyPicked = false;
    for (bool picked : selected) anyPicked = anyPicked || picked;
    // The text goes back only when the last pick is gone; with others still picked it keeps
    // whatever was last shown.
    if (!anyPicked && detailLabel) detailLabel->setString(kNoItem);
}

void PopupSelectItem::onChangeScene() {
    LevelManager* levels = LevelManager::getInstance();
    if (std::string problem = levels->getLevelProblem(levels->getTempLevel()); !problem.empty()) {
        // Closing without PLAY gives the picked boosters back.
        Utilities::pushLog(problem.c_str());
        Hide();
        return;
    }
    // Set before the Hide below, which would otherwise refund boosters that go into the level.
    playPressed = true;
    playEffect("sounds/bn_pressed.mp3");
    levels->playLevel(levels->getTempLevel());
    // After playLevel, which clears any earlier choice.
    levels->setItemSelecteds(selected);
    levels->setIsShowPopItem(false);
    GameManager::getInstance()->runSceneWithID(kSceneGameplay);
    Hide();
}

void PopupSelectItem::Hide() {
    if (!playPressed) {
        // Entries are cleared as they are paid back, so a second Hide gives nothing.
        int refund = 0;
        // Picks in slots 0 and 2 give 500 + 1200 = 1700 in a single addCoin call. This runs even
        // when the dialog is already closing, as the return for that case comes later.
        for (int i = 0; i < kBoosterCount; ++i) {
            if (selected[i]) refund += kItemPrices[i];
            selected[i] = false;
        }
        if (refund > 0) LevelManager::getInstance()->addCoin(refund);
    }
    // Already closing or closed: the one close animation under way is enough.
    if (!isShow() || isClosing()) return;
    playEffect("sounds/target_board_gone.mp3");
    BasePopup::Hide();
}
