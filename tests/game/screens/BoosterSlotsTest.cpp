// [Game][Screens] each booster slot shows the picture and the text of what it gives: picked in the
// booster popup over the level map and started with PLAY, slot 2 gives a level that scores ×1.5
// and slot 3 one with a pet colour fewer.
#include <set>

#include "ScreensFixture.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "gameplay/Pet.h"
#include "screens/PopupSelectItem.h"

namespace bq::test {
namespace {

class BoosterSlots : public ScreensFixture {
protected:
    // The frames of the sprites a slot shows besides its own picture, lock and check mark.
    static std::set<std::string> picturesOn(engine::Node* slot, const std::vector<std::string>& candidates) {
        std::set<std::string> shown;
        auto* frames = engine::SpriteFrameCache::getInstance();
        for (engine::Node* child : slot->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (!sprite || !sprite->isVisible()) continue;
            for (const std::string& name : candidates)
                if (const auto* frame = frames->getSpriteFrameByName(name); frame && sprite->isFrameDisplayed(frame))
                    shown.insert(name);
        }
        return shown;
    }
    // A "x1.5" label anywhere on the HUD.
    bool hudShowsMultiplier() const {
        for (engine::Node* child : hud()->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child); label && label->getString() == "x1.5") return true;
        return false;
    }
};

TEST_F(BoosterSlots, EachSlotShowsThePictureAndTextOfWhatItGivesInTheLevel) {
    const std::vector<std::string> pictures = {"item_bomb_0.png", "item_magic_0.png", "item_score_extra.png",
                                               "item_axe_0.png"};
    struct Case {
        int slot;
        const char* picture;
        const char* text;
        bool multiplier;   // the level counts scores ×1.5 (the HUD says "x1.5")
        bool colourFewer;  // the level's new pets come in one colour fewer
    };
    const Case cases[] = {
        {0, "item_bomb_0.png", "It can bomb the pets with- in a certain range.", false, false},
        {1, "item_magic_0.png", "It can eliminate the pets of a certain color.", false, false},
        {2, "item_score_extra.png", "It will be multyply your score by 1.5X!", true, false},
        {3, "item_axe_0.png", "The number of pets will be reduced by one.", false, true},
    };
    const int index = 35;  // level 36: every booster is on offer, five pet colours
    const int colours = levels->getLevelData(index).totalpetcolor;
    ASSERT_EQ(colours, 5);
    for (int i = 0; i < kBoosterCount; ++i) levels->activeItem(i);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        levels->addCoin(5000 - levels->getSaveData().currcoin);
        levels->playLevel(index);
        auto* map = openMap();
        ASSERT_NE(map, nullptr);
        tapNode(mapLayer()->itemForTag(index)->getMenu()->getChildren().front());
        stepFor(0.6f);
        auto* boosters = dynamic_cast<PopupSelectItem*>(map->getSelectItemPopup());
        ASSERT_NE(boosters, nullptr);
        ASSERT_TRUE(boosters->isShow());
        engine::Node* slot = boosters->getSlot(c.slot);
        EXPECT_EQ(picturesOn(slot, pictures), std::set<std::string>{c.picture});
        tapNode(slot);
        EXPECT_EQ(boosters->getDetailLabel()->getString(), c.text);
        tapNode(boosters->getMenu()->getChildByTag(PopupSelectItem::kPlayTag));
        step();
        auto* scene = dynamic_cast<GameplayScene*>(director->getRunningScene());
        ASSERT_NE(scene, nullptr);
        layer = scene->getGameplayLayer();
        stepFor(4.5f);  // the board fills
        EXPECT_EQ(hudShowsMultiplier(), c.multiplier);
        std::set<int> seen;
        for (const auto& pet : layer->getPets()) seen.insert(pet->getPetColor());
        ASSERT_GT(layer->getPets().size(), 30u);
        EXPECT_EQ(static_cast<int>(seen.size()), c.colourFewer ? colours - 1 : colours);
        EXPECT_EQ(*seen.rbegin(), c.colourFewer ? colours - 2 : colours - 1);
    }
}

}  // namespace
}  // namespace bq::test
