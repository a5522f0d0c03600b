// [Game][Popups] out of moves: PLAY ON and SKIP LEVEL for coins, their notifications reaching the
// play field, the coin shop when the coins fall short, and close leading to the lose popup.
#include <cstddef>

#include "support/PopupsFixture.h"
#include "engine/AudioEngine.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"
#include "platform/IAPInventory.h"
#include "platform/NativeCallbacks.h"
#include "screens/PopupCoinShop.h"
#include "screens/SelectLevelLayer.h"
#include "screens/SelectLevelScene.h"

namespace bq::test {
namespace {

// Works on the out-of-moves popup of the running level. The helpers look the popup up afresh on
// each call, because each playLevel() builds a new scene and a kept pointer would go stale.
class OutOfMoves : public PopupsFixture {
protected:
    PopupSaveMe* saveMe() const { return popup<PopupSaveMe>(kSaveMeTag); }
    engine::Node* button(const char* name) const { return item(saveMe()->getMenu(), name); }
    // Adds the difference to the present balance: with 5000 coins, setCoins(1499) adds -3501.
    void setCoins(int coins) { levels->addCoin(coins - levels->getSaveData().currcoin); }
    int coins() const { return levels->getSaveData().currcoin; }
    // Whether some sprite among the node's children shows `frame`.
    static bool showsFrame(const engine::Node* node, const char* frame) {
        // Looks at direct children only. An unknown frame name gives a null `wanted` and so false,
        // never a match.
        auto* wanted = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        for (engine::Node* child : node->getChildren())
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child); sprite && wanted && sprite->isFrameDisplayed(wanted))
                return true;
        return false;
    }
};

TEST_F(OutOfMoves, OpensWithItsSoundsAndTheBannerAndLocksTheBoard) {
    playLevel(level(0, 1, 20));
    audio->clearHistory();
    platform->clear();
    runOutOfMoves();
    EXPECT_TRUE(saveMe()->isShow());
    EXPECT_TRUE(hud()->getIsShowGameOver());
    EXPECT_TRUE(layer->getIsInputLocked());
    EXPECT_TRUE(hud()->getIsPaused());
    EXPECT_EQ(playedCount("sounds/target_board.mp3"), 2) << "the play field's and the popup's own";
    EXPECT_EQ(platform->advertCount("showAd"), 1);
    EXPECT_EQ(saveMe()->getPopCloseType(), kCloseControlsOnlyLevelEnd);
    // A touch outside the dialog. The 0.6 s that follow would be enough for the popup to close, so
    // it would be seen if the touch had dismissed it.
    tapAt({20, 1000});
    stepFor(0.6f);
    EXPECT_TRUE(saveMe()->isShow()) << "only its buttons close it";
}

TEST_F(OutOfMoves, PlayOnAndSkipLevelCostCoinsOrOpenTheShop) {
    struct Case {
        const char* button;
        int coins;
        bool paid;
        const char* notification;
        AnalyticsEvent event;
    };
    // Each button is tried at its exact price and one coin below: 1500 for PLAY ON, 1750 for SKIP
    // LEVEL. At the price the balance drops to 0; one coin short, it stays and the shop is asked
    // for.
    const Case cases[] = {
        {"playon", 1500, true, "saveme_playon", {"UX_SaveMe", "goPlayonOK", "PlayonOK", 1}},
        {"playon", 1499, false, "show_shop", {}},
        {"skiplevel", 1750, true, "saveme_skip", {"UX_SaveMe", "goSkipLevelOK", "SkipLevelOK", 1}},
        {"skiplevel", 1749, false, "show_shop", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " with " << c.coins);
        playLevel(level(0, 1, 20));
        setCoins(c.coins);
        runOutOfMoves();
        // Emptied after the popup is up, since opening it asks for the banner and would otherwise
        // be counted with the tap.
        posted.clear();
        platform->clear();
        tapNode(button(c.button));
        EXPECT_EQ(posted, (std::vector<std::string>{c.notification}));
        EXPECT_EQ(coins(), c.paid ? 0 : c.coins);
        // Reads the coin field out of the raw save file at its offset in the struct, which proves
        // the new balance is on disk and not just in memory.
        EXPECT_EQ(intAt(readSaveFile(), offsetof(strSaveData, currcoin)), c.paid ? 0 : c.coins) << "stored at once";
        // A skipped level leaves for the level map at once, which reports itself on entry.
        const bool skipped = c.notification == std::string("saveme_skip");
        if (c.paid) {
            EXPECT_EQ(platform->events, (std::vector<AnalyticsEvent>{c.event}));
            std::vector<std::string> flurry{c.event.action};
            if (skipped) flurry.emplace_back("SelectLevelScreen");
            EXPECT_EQ(platform->flurry, flurry);
            EXPECT_EQ(platform->advertCount("hideAd"), 1);
        } else {
            // Only the coin shop, opening above, reports itself.
            EXPECT_EQ(platform->events, (std::vector<AnalyticsEvent>{{"UX_Shop", "ShopShowed", "ShopShow", 1}}));
            EXPECT_EQ(platform->flurry, (std::vector<std::string>{"ShopShowed"}));
        }
        if (skipped) {
            // The map takes over at the next frame. The popup goes with the level, so the checks
            // on it below must be skipped.
            step();
            EXPECT_NE(dynamic_cast<SelectLevelScene*>(director->getRunningScene()), nullptr);
            continue;
        }
        stepFor(0.6f);
        EXPECT_EQ(saveMe()->isShow(), !c.paid);
    }
}

// A closing dialog still lies under the finger, so its buttons must stop reacting from the first
// accepted tap on.
TEST_F(OutOfMoves, ASecondTapWhileThePopupClosesChargesNothingMore) {
    for (const char* second : {"playon", "skiplevel", "close"}) {
        SCOPED_TRACE(testing::Message() << "playon, then " << second);
        playLevel(level(0, 1, 20));
        // Enough for both purchases (1500 + 1750), so a second charge would not be held back by a
        // lack of coins.
        setCoins(5000);
        runOutOfMoves();
        posted.clear();
        tapNode(button("playon"));
        // Six frames are 0.1 s, well inside the closing animation.
        step(6);  // the dialog is still almost full size
        tapNode(button(second));
        stepFor(1);
        // 5000 - 1500 = 3500. A second PLAY ON would leave 2000, and a skip after it 1750.
        EXPECT_EQ(coins(), 3500);
        EXPECT_EQ(posted, (std::vector<std::string>{"saveme_playon"}));
        EXPECT_EQ(levels->getCurrentData().movesLeft, 9);
    }
}

TEST_F(OutOfMoves, PlayOnAddsNineMovesOrSetsTheClockToFifteenSeconds) {
    struct Case {
        int timetype;
        const char* icon;
    };
    for (const Case& c : {Case{1, "extra_move.png"}, Case{0, "extra_time.png"}}) {
        SCOPED_TRACE(c.timetype ? "move-limited" : "time-limited");
        playLevel(level(0, c.timetype, 40));
        setCoins(1500);
        // The icon is already right before the popup opens, because it is chosen when the popup is
        // built for the level.
        EXPECT_TRUE(showsFrame(button("playon"), c.icon));
        // The title is taken as the first child of the background; if that order changes, the cast
        // gives null and the assertion stops the test.
        auto* title = dynamic_cast<engine::Label*>(saveMe()->getBackground()->getChildren().front());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getString(), "OUT OF MOVES!") << "in time-limited levels too";
        runOutOfMoves();
        tapNode(button("playon"));
        // The play field heard "saveme_playon": its input is back and the HUD runs again.
        EXPECT_FALSE(layer->getIsInputLocked());
        EXPECT_FALSE(hud()->getIsShowGameOver());
        EXPECT_FALSE(hud()->getIsPaused());
        strCurrentData now = levels->getCurrentData();
        if (c.timetype == 1) {
            EXPECT_EQ(now.movesLeft, 9);
        } else {
            // The time is held twice, as whole seconds in the level data and as a running float in
            // the HUD, and the two have to agree after the purchase.
            EXPECT_EQ(now.timeLeft, 15);
            EXPECT_FLOAT_EQ(hud()->getClock(), 15);
        }
        EXPECT_FALSE(levels->IsGameOver());
        // 15 - 2.5 leaves 12.5 s, which the level data shows as 12. The wait also lets the popup
        // finish closing before the last check.
        stepFor(2.5f);
        if (c.timetype == 0) {
            EXPECT_EQ(levels->getCurrentData().timeLeft, 12) << "the clock runs from 15 s";
        }
        EXPECT_FALSE(saveMe()->isShow());
    }
}

TEST_F(OutOfMoves, SkipLevelRecordsTheLevelWithoutStarsAndAsksForTheNextOnesBoosters) {
    const int last = levels->getLevelCount() - 1;
    // Level 10 has index 9, so there must be a later level for the first case to differ from the
    // last-level case.
    ASSERT_GT(last, 9);
    struct Case {
        const char* what;
        int index, next;
        bool walks;  // the map walks its marker from the skipped level to the next
    };
    // On the last level there is no next one: the map shows that level again, as NEXT does.
    for (const Case& c : {Case{"level 10", 9, 10, true}, Case{"the last level", last, last, false}}) {
        SCOPED_TRACE(c.what);
        // The flag is shared between the cases, so it is reset to keep one walk from leaking into
        // the next.
        levels->advanceMarker = false;
        playLevel(level(0, 1, 20, 1000), c.index);  // 450 points fall short of the target
        engine::Scene* gameplay = director->getRunningScene();
        // Scored before the moves run out, so that the skip has a result to record: 450 is stored
        // as the high score while the stars stay at 0.
        levels->countUpScore(450);
        setCoins(2000);
        runOutOfMoves();
        tapNode(button("skiplevel"));
        strSaveData save = levels->getSaveData();
        EXPECT_EQ(save.highscore[c.index], 450);
        EXPECT_EQ(save.star[c.index], 0);
        // 2000 - 1750 = 250.
        EXPECT_EQ(save.currcoin, 250);
        EXPECT_EQ(levels->getCurrMapId(), c.next);
        EXPECT_EQ(levels->getTempLevel(), c.next);
        EXPECT_TRUE(levels->getIsShowPopItem());
        // The level map replaces the level and takes the walk (a one-shot) at once.
        step();
        auto* map = dynamic_cast<SelectLevelScene*>(director->getRunningScene());
        ASSERT_NE(map, nullptr);
        EXPECT_NE(map, gameplay);
        EXPECT_FALSE(levels->advanceMarker);
        SelectLevelLayer* mapLayer = map->getLayer();
        // The walk is the marker's single running action; on the last level the marker simply
        // stands in place.
        EXPECT_EQ(mapLayer->getMarker()->getNumberOfRunningActions(), c.walks ? 1u : 0u);
        // Long enough for the walk to end, so both cases can be checked against the same resting
        // place, 200 above the next level's button.
        stepFor(1.1f);
        const engine::Vec2 expected = mapLayer->itemForTag(c.next)->getPosition() + engine::Vec2(0, 200);
        EXPECT_NEAR(mapLayer->getMarker()->getPositionX(), expected.x, 0.01f);
        EXPECT_NEAR(mapLayer->getMarker()->getPositionY(), expected.y, 0.01f);
    }
}

TEST_F(OutOfMoves, AWinArrivingWhileThePopupIsUpTakesTheWinPath) {
    // The target of 100 is not yet reached when the moves run out, so the lose path starts first
    // and the later points have to overturn it.
    playLevel(level(0, 1, 20, 100));
    runOutOfMoves();
    ASSERT_TRUE(saveMe()->isShow());
    levels->countUpScore(100);  // points still arriving reach the target
    // Steps until the win popup is flagged, with a limit of 720 frames (12 s) so that a win that
    // never comes fails the checks below and does not hang.
    for (int frame = 0; frame < 60 * 12 && !hud()->getIsShowGameWin(); ++frame) step();
    EXPECT_TRUE(hud()->getIsShowGameWin());
    EXPECT_FALSE(saveMe()->isShow());
    EXPECT_FALSE(hud()->getIsShowGameOver());
}

TEST_F(OutOfMoves, ShortOfCoinsTheShopOpensAboveThePopupAndTheButtonWorksAfterBuying) {
    playLevel(level(0, 1, 20));
    auto* shop = popup<PopupCoinShop>(kShopTag);
    ASSERT_NE(shop, nullptr);
    setCoins(1499);
    runOutOfMoves();
    tapNode(button("playon"));
    EXPECT_TRUE(shop->isShow()) << "the play field heard \"show_shop\"";
    // Waits until the shop has finished opening, so that the next tap tests the layering and not
    // the opening animation.
    stepFor(0.6f);
    tapNode(button("playon"));  // the shop lies above and takes the touch
    // Still 1: the second tap did not reach the PLAY ON button underneath.
    EXPECT_EQ(postedCount("show_shop"), 1);
    // The smallest package, bought: the store approves it.
    tapNode(shop->getMenu()->getChildByTag(0));
    // The tap on the package only starts the purchase. The coins come with the store's reply,
    // which the test delivers here with the package id and an approval.
    NativeCallbacks::nativePurchaseItem(IAPInventory::coinPackageIds()[0], true);
    step();  // the reply arrives on the main thread at the next frame
    // 1499 + 500 from the package. PLAY ON then takes 1500 and leaves 499.
    EXPECT_EQ(coins(), 1999);
    tapNode(shop->getMenu()->getChildByName("itemclose"));
    stepFor(0.6f);
    EXPECT_FALSE(shop->isShow());
    // The popup stayed open under the shop, so its button can be used again without running out of
    // moves anew.
    tapNode(button("playon"));
    EXPECT_EQ(postedCount("saveme_playon"), 1);
    EXPECT_EQ(coins(), 499);
    EXPECT_EQ(levels->getCurrentData().movesLeft, 9);
}

TEST_F(OutOfMoves, CloseLeadsToTheLosePopupWithAllAudioStopped) {
    playLevel(level(0, 1, 20));
    runOutOfMoves();
    auto* lose = popup<PopupLose>(kLoseTag);
    ASSERT_NE(lose, nullptr);
    // From here on the history holds just what the close tap starts, which is what the loop below
    // goes through.
    audio->clearHistory();
    platform->clear();
    tapNode(button("close"));
    EXPECT_EQ(posted, (std::vector<std::string>{"saveme_close"}));
    EXPECT_EQ(platform->events, (std::vector<AnalyticsEvent>{{"UX_SaveMe", "goQuitSaveMe", "QuitSaveMe", 1}}));
    // The lose popup shows within the tap itself, while the old popup is still closing; that one
    // is gone 0.6 s later.
    EXPECT_TRUE(lose->isShow());
    EXPECT_EQ(audio->stopAllCount(), 1);
    ASSERT_FALSE(audio->history().empty());
    // The lose sound is last in the history, so it starts after the stop of all audio and is not
    // cut off by it.
    EXPECT_EQ(audio->history().back().file, "sounds/level_lose.mp3");
    EXPECT_FALSE(audio->history().back().loop);
    for (const auto& played : audio->history()) {
        if (played.file != "sounds/level_lose.mp3") {
            // A sound that was stopped has no live state any more, and its id reads as ERROR.
            EXPECT_EQ(engine::AudioEngine::getState(played.id), engine::AudioState::ERROR) << played.file << " still plays";
        }
    }
    // Checked on both sides of the opening: none right after the tap, and one after 0.6 s.
    EXPECT_EQ(platform->advertCount("showInterstitialAd"), 0);
    stepFor(0.6f);
    EXPECT_FALSE(saveMe()->isShow());
    EXPECT_EQ(platform->advertCount("showInterstitialAd"), 1) << "asked for once the lose popup has opened";
    EXPECT_EQ(lose->getPopCloseType(), kCloseControlsOnlyLevelEnd);
}

} // namespace
} // namespace bq::test
