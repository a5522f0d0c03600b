#pragma once
// The booster dialog before a level: the level's number, four booster slots and PLAY. Picking an
// unlocked slot takes its price from the coins at once; unpicking it, or closing the dialog
// without playing, gives back exactly what was paid in this opening. PLAY starts the level with
// the picked boosters, which are then spent.
//
// It always works on LevelManager's temporary level (set by the level map before it opens us).
// A booster unlocks for good the first time the dialog opens for a level at or past its unlock
// level; the lock then bursts open on screen.

#include "GameRecords.h"
#include "Lib/BasePopup.h"
#include "engine/Ref.h"

namespace engine {
class Label;
class Menu;
}

// By slot, which is the booster's index: the price in coins and the 1-based level number from
// which it is offered.
constexpr int kItemPrices[kBoosterCount] = {500, 800, 1200, 1800};
constexpr int kItemUnlockLevels[kBoosterCount] = {5, 15, 25, 35};

class PopupSelectItem : public BasePopup {
public:
    // Tags in the dialog's menu, and of the children of a slot.
    static constexpr int kPlayTag = 11;
    static constexpr int kCheckTag = 1;
    static constexpr int kLockTag = 2;
    static constexpr int kPriceTag = 3;

    static PopupSelectItem* create();
    using BasePopup::init;
    bool init() override;
    void Show() override;
    // Gives back what this opening paid unless PLAY was pressed, then closes.
    void Hide() override;
    // Every button and slot; dispatches on the name "itemclose" or the tag.
    void onSelected(engine::Node* sender);
    // PLAY: the level starts with the picked boosters.
    void onChangeScene();

    engine::Menu* getMenu() const { return menu; }
    // The slot item of booster `slot` (0 to 3), or null.
    engine::Node* getSlot(int slot) const;
    engine::Label* getDetailLabel() const { return detailLabel; }
    engine::Label* getLevelLabel() const { return levelLabel.get(); }
    bool isSelected(int slot) const { return slot >= 0 && slot < kBoosterCount && selected[slot]; }

    // The sprite frame and the text of what each slot gives.
    static const char* pictureOf(int slot);
    static const char* descriptionOf(int slot);
    // "unlock at level N" for the slot.
    static std::string unlockHint(int slot);

private:
    void pick(int slot);
    void unpick(int slot);
    // Shows the slot as the save record has it, unlocking it now when the level has reached it.
    void prepareSlot(int slot, bool unlocked, int levelNumber);

    engine::Menu* menu = nullptr;
    bool selected[kBoosterCount] = {};
    engine::RefPtr<engine::Label> levelLabel;
    engine::Label* detailLabel = nullptr;
    bool playPressed = false;
};
