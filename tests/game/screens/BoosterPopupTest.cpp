// [Game][Popups] the booster dialog before a level: where the coins go on every pick, unpick,
// close and PLAY, what the detail text says, and boosters unlocking once for good.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "support/PopupsFixture.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "screens/PopupSelectItem.h"

namespace bq::test {
namespace {

constexpr const char* kNoItem = "No item selected";
constexpr const char* kNoMoney = "Not enough money";

class BoosterPopup : public PopupsFixture {
protected:
    void SetUp() override {
        PopupsFixture::SetUp();
        popup = PopupSelectItem::create();
        ASSERT_NE(popup, nullptr);
        scene->addChild(popup);
    }
    void TearDown() override {
        popup = nullptr;
        PopupsFixture::TearDown();
    }

    int coins() const { return levels->getSaveData().currcoin; }
    void setCoins(int n) { levels->addCoin(n - coins()); }
    // The save file as it is on disk (820 bytes, little-endian): coins at 4, unlocks at 816.
    std::vector<char> savedBytes() const {
        std::ifstream file(levels->getSaveFilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    int savedCoins() const {
        std::vector<char> bytes = savedBytes();
        if (bytes.size() != kSaveDataSize) return -1;
        int32_t value = 0;
        std::memcpy(&value, bytes.data() + 4, sizeof value);
        return value;
    }
    bool savedUnlock(int slot) const {
        std::vector<char> bytes = savedBytes();
        return bytes.size() == kSaveDataSize && bytes[816 + static_cast<size_t>(slot)] != 0;
    }
    // A scene of its own for the dialog, as the level map's would be.
    void freshScene() {
        scene = engine::Scene::create();
        director->replaceScene(scene);
        step();
        popup = PopupSelectItem::create();
        ASSERT_NE(popup, nullptr);
        scene->addChild(popup);
    }
    void unlockAll() {
        for (int i = 0; i < kBoosterCount; ++i) levels->activeItem(i);
    }
    // Opens the dialog for level index `level` and waits until it stands open.
    void open(int level) {
        levels->setTempLevel(level);
        popup->Show();
        stepFor(0.6f);
    }
    void tapSlot(int slot) { tapNode(popup->getSlot(slot)); }
    void tapClose() { tapNode(item(popup->getMenu(), "itemclose")); }
    void tapPlay() { tapNode(popup->getMenu()->getChildByTag(PopupSelectItem::kPlayTag)); }
    std::string detail() const { return popup->getDetailLabel()->getString(); }
    engine::Node* part(int slot, int tag) const { return popup->getSlot(slot)->getChildByTag(tag); }
    bool lockShown(int slot) const { return part(slot, PopupSelectItem::kLockTag)->isVisible(); }
    bool priceShown(int slot) const { return part(slot, PopupSelectItem::kPriceTag)->isVisible(); }
    bool checkShown(int slot) const { return part(slot, PopupSelectItem::kCheckTag)->isVisible(); }

    PopupSelectItem* popup = nullptr;
};

TEST_F(BoosterPopup, BoostersUnlockTheFirstTimeTheirLevelIsReachedAndStayUnlocked) {
    struct Case {
        int level;  // 0-based
        std::array<bool, kBoosterCount> unlocked;
    };
    const Case cases[] = {
        {0, {false, false, false, false}},  {3, {false, false, false, false}}, {4, {true, false, false, false}},
        {13, {true, false, false, false}},  {14, {true, true, false, false}},  {24, {true, true, true, false}},
        {34, {true, true, true, true}},     {99, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        levels->createDataUser();
        open(c.level);
        EXPECT_EQ(popup->getLevelLabel()->getString(), "LEVEL " + std::to_string(c.level + 1));
        for (int i = 0; i < kBoosterCount; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(levels->getSaveData().items[i], c.unlocked[i]);
            EXPECT_EQ(savedUnlock(i), c.unlocked[i]);
            // Unlocked now: the lock is still there, bursting; a locked slot hides its price.
            EXPECT_TRUE(lockShown(i));
            EXPECT_EQ(priceShown(i), c.unlocked[i]);
        }
        popup->Hide();
        stepFor(0.6f);
    }
}

TEST_F(BoosterPopup, TheBombUnlocksAtLevelFiveWithItsAnimationOnceAndIsSaved) {
    open(4);
    engine::Node* lock = part(0, PopupSelectItem::kLockTag);
    engine::Node* price = part(0, PopupSelectItem::kPriceTag);
    EXPECT_TRUE(levels->getSaveData().items[0]);
    EXPECT_EQ(price->getOpacity(), 0);
    stepFor(0.9f);  // 1.5 s after Show: the lock grows, the price waits
    EXPECT_GT(lock->getScale(), 2);
    EXPECT_LT(lock->getScale(), 3.5);
    EXPECT_EQ(lock->getOpacity(), 255);
    EXPECT_EQ(price->getOpacity(), 0);
    stepFor(1.0f);  // 2.5 s: the lock has grown to 4 and fades, the price fades in
    EXPECT_NEAR(lock->getScale(), 4, 0.01);
    EXPECT_GT(price->getOpacity(), 64);
    EXPECT_LT(price->getOpacity(), 192);
    stepFor(0.6f);
    EXPECT_EQ(lock->getOpacity(), 0);
    EXPECT_EQ(price->getOpacity(), 255);

    // Saved for good: later openings, for any level, show it plainly.
    EXPECT_TRUE(savedUnlock(0));
    EXPECT_FALSE(savedUnlock(1));
    popup->Hide();
    stepFor(0.6f);
    open(1);
    EXPECT_FALSE(lockShown(0));
    EXPECT_TRUE(priceShown(0));
    EXPECT_EQ(price->getOpacity(), 255);
    EXPECT_EQ(lock->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(lockShown(1));
    EXPECT_FALSE(priceShown(1));
}

TEST_F(BoosterPopup, TapsWithoutEnoughCoinsOrOnLockedSlotsOnlyExplain) {
    struct Case {
        int coins;
        int slot;
        const char* text;
    };
    // Level 5: the bomb has just unlocked, the others unlock at 15, 25 and 35.
    const Case cases[] = {
        {499, 0, kNoMoney},
        {499, 1, "unlock at level 15"},
        {499, 2, "unlock at level 25"},
        {499, 3, "unlock at level 35"},
        {5000, 1, "unlock at level 15"},
        {5000, 2, "unlock at level 25"},
        {5000, 3, "unlock at level 35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coins) + " coins, slot " + std::to_string(c.slot));
        setCoins(c.coins);
        open(4);
        audio->clearHistory();
        tapSlot(c.slot);
        EXPECT_EQ(detail(), c.text);
        EXPECT_EQ(coins(), c.coins);
        EXPECT_FALSE(popup->isSelected(c.slot));
        EXPECT_FALSE(checkShown(c.slot));
        EXPECT_EQ(playedCount("sounds/booster_unlocked.mp3"), 0);
        popup->Hide();
        stepFor(0.6f);
        EXPECT_EQ(coins(), c.coins);
    }
    // An unlocked booster the coins do not reach, later: "Not enough money" for every slot.
    unlockAll();
    setCoins(499);
    open(40);
    for (int slot = 0; slot < kBoosterCount; ++slot) {
        tapSlot(slot);
        EXPECT_EQ(detail(), kNoMoney) << slot;
    }
    EXPECT_EQ(coins(), 499);
}

TEST_F(BoosterPopup, PickingAndUnpickingMovesExactlyThePrices) {
    unlockAll();
    setCoins(1300);
    open(14);
    tapSlot(0);
    EXPECT_EQ(coins(), 800);
    EXPECT_EQ(detail(), PopupSelectItem::descriptionOf(0));
    tapSlot(1);
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(savedCoins(), 0);
    EXPECT_TRUE(popup->isSelected(0) && popup->isSelected(1));
    EXPECT_TRUE(checkShown(1));
    EXPECT_FALSE(priceShown(1));
    EXPECT_EQ(detail(), PopupSelectItem::descriptionOf(1));
    EXPECT_EQ(playedCount("sounds/booster_unlocked.mp3"), 2);

    tapSlot(0);
    EXPECT_EQ(coins(), 500);
    EXPECT_EQ(savedCoins(), 500);
    EXPECT_FALSE(popup->isSelected(0));
    EXPECT_TRUE(priceShown(0));
    EXPECT_EQ(detail(), PopupSelectItem::descriptionOf(1));
    EXPECT_TRUE(checkShown(0));  // fading out over 0.15 s
    stepFor(0.2f);
    EXPECT_FALSE(checkShown(0));

    tapSlot(1);
    EXPECT_EQ(coins(), 1300);
    EXPECT_EQ(detail(), kNoItem);
}

TEST_F(BoosterPopup, ClosingGivesBackWhatThisOpeningPaidOnce) {
    struct Case {
        const char* what;
        std::vector<int> taps;  // slots tapped, in order
        int closes;             // close button taps in a row
    };
    const Case cases[] = {
        {"nothing picked", {}, 1},
        {"one picked", {0}, 1},
        {"three picked, close twice quickly", {0, 1, 3}, 2},
        {"picked, unpicked, picked again", {2, 2, 2}, 1},
        {"all four, close three times", {0, 1, 2, 3}, 3},
    };
    unlockAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setCoins(10000);
        open(50);
        for (int slot : c.taps) tapSlot(slot);
        EXPECT_LT(coins(), c.taps.empty() ? 10001 : 10000);
        // Coins granted meanwhile (a shop purchase, say) are not the dialog's to take back.
        levels->addCoin(7);
        for (int i = 0; i < c.closes; ++i) {
            tapClose();
            step();
        }
        EXPECT_EQ(coins(), 10007);
        stepFor(0.6f);
        EXPECT_FALSE(popup->isShow());
        EXPECT_EQ(coins(), 10007);
        EXPECT_EQ(savedCoins(), 10007);
        // The close was heard once, with the sound of the dialog going.
        EXPECT_EQ(playedCount("sounds/target_board_gone.mp3"), 1);
        audio->clearHistory();
    }
    // Hide asked twice from outside ("hide_popup_item" twice) gives back once too.
    setCoins(2000);
    open(50);
    tapSlot(0);
    popup->Hide();
    popup->Hide();
    stepFor(0.6f);
    EXPECT_EQ(coins(), 2000);
}

TEST_F(BoosterPopup, PlayKeepsTheCoinsSpentAndStartsTheLevelWithThePickedBoosters) {
    struct Case {
        std::vector<int> picks;
        std::array<bool, kBoosterCount> chosen;
        std::array<int, kDraggedBoosterCount> uses;
        int spent;
    };
    const Case cases[] = {
        {{}, {false, false, false, false}, {0, 0}, 0},
        {{0, 1}, {true, true, false, false}, {2, 2}, 1300},
        {{2}, {false, false, true, false}, {0, 0}, 1200},
        {{1, 3}, {false, true, false, true}, {0, 2}, 2600},
        {{0, 1, 2, 3}, {true, true, true, true}, {2, 2}, 4300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spent);
        freshScene();
        unlockAll();
        setCoins(5000);
        // A choice left from an earlier level must not carry over.
        const bool stale[kBoosterCount] = {true, true, true, true};
        levels->setItemSelecteds(stale);
        levels->setIsShowPopItem(true);
        open(40);
        for (int slot : c.picks) tapSlot(slot);
        tapPlay();
        tapClose();  // too late: the dialog is closing, nothing is given back
        EXPECT_EQ(GameManager::getInstance()->getCurrentSceneId(), kSceneGameplay);
        EXPECT_EQ(levels->getCurrMapId(), 40);
        EXPECT_FALSE(levels->getIsShowPopItem());
        for (int i = 0; i < kBoosterCount; ++i) EXPECT_EQ(levels->getItemSelecteds()[i], c.chosen[i]) << i;
        for (int i = 0; i < kDraggedBoosterCount; ++i) EXPECT_EQ(levels->getCurrItems()[i], c.uses[i]) << i;
        step();  // the level replaces the map's scene, and the dialog goes with it
        EXPECT_NE(dynamic_cast<GameplayScene*>(director->getRunningScene()), nullptr);
        EXPECT_EQ(coins(), 5000 - c.spent);
        EXPECT_EQ(savedCoins(), 5000 - c.spent);
    }
}

} // namespace
} // namespace bq::test
