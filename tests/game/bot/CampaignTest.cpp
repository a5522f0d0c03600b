// [Game][Bot] the campaign bot from the title on: it reaches a level through the map and the
// booster popup with a booster bought and paid, buys coins in the map's shop when the booster it
// wants is too dear (and goes on without them when the store says no), retries a lost level, and
// a level that never ends stops it as stuck instead of running for ever.
#include "DesktopPlatform.h"
#include "bot/Campaign.h"
#include "platform/IAPInventory.h"
#include "engine/Scene.h"
#include "gameplay/GameplayScene.h"
#include "screens/PopupSelectItem.h"
#include "support/PopupsFixture.h"

namespace bq::test {
namespace {

class Campaign : public PopupsFixture {
protected:
    // Runs the bot until `done` holds or `frames` frames have passed; false if they passed.
    template <class Done>
    bool runUntil(CampaignBot& bot, Done done, int frames) {
        for (int i = 0; i < frames; ++i) {
            bot.think();
            if (done()) return true;
            step();
        }
        return false;
    }
    bool inLevel() const { return dynamic_cast<GameplayScene*>(director->getRunningScene()) != nullptr; }
};

TEST_F(Campaign, ReachesALevelFromTheTitleWithABoosterBoughtInThePopup) {
    struct Case {
        int buyEvery;
        int coins;  // on top of a fresh game's 1000
        int booster;
        int price;
    };
    // With every booster open the first one tried is the bomb; without coins for any, none.
    const Case cases[] = {{1, 4000, 0, 500}, {1, -1000, -1, 0}, {0, 4000, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "buy every " << c.buyEvery << ", coins " << 1000 + c.coins);
        startFreshCampaign(0);
        for (int i = 0; i < kBoosterCount; ++i) levels->activeItem(i);
        levels->addCoin(c.coins);
        CampaignOptions options;
        options.buyEvery = c.buyEvery;
        options.shopping = false;
        CampaignBot bot(options);
        ASSERT_TRUE(runUntil(bot, [&] { return inLevel() && !bot.getTrail().empty(); }, 60 * 30)) << "trail " << testing::PrintToString(bot.getTrail());
        step();
        EXPECT_EQ(bot.getTrail(), (std::vector<std::string>{"title", "map", "level 1"}));
        EXPECT_EQ(levels->getSaveData().currcoin, 1000 + c.coins - c.price);
        for (int i = 0; i < kBoosterCount; ++i) EXPECT_EQ(levels->getItemSelecteds()[i], i == c.booster) << i;
        EXPECT_EQ(levels->getCurrItems()[0], c.booster == 0 ? 2 : 0);
        EXPECT_FALSE(bot.isFinished());
    }
}

TEST_F(Campaign, ABoosterTooDearSendsTheBotToTheCoinShopFirst) {
    using bq::desktop::StoreMode;
    struct Case {
        StoreMode store;
        int coins;     // when the booster popup opens
        int bought;    // credited by the shop
        int booster;   // picked after the visit
        int coinsLeft;
    };
    // The bomb (500) is wanted: 100 coins want the 500 package; without it no booster is picked.
    const Case cases[] = {
        {StoreMode::APPROVE, 100, 500, 0, 100},
        {StoreMode::APPROVE, 0, 500, 0, 0},
        {StoreMode::DECLINE, 100, 0, -1, 100},
        {StoreMode::CANCEL, 100, 0, -1, 100},
    };
    platform.reset();  // the desktop's sandbox store answers instead of the recorder
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(bq::desktop::storeModeName(c.store)) + ", " + std::to_string(c.coins) + " coins");
        IAPInventory::release();
        bq::desktop::DesktopPlatform::Options store;
        store.dataDir = dataDir + "/platform";
        store.storeMode = c.store;
        store.log = [](const std::string&) {};
        bq::desktop::installDesktopPlatform(store);
        startFreshCampaign(0);
        for (int i = 0; i < kBoosterCount; ++i) levels->activeItem(i);
        levels->addCoin(c.coins - levels->getSaveData().currcoin);
        CampaignOptions options;
        options.buyEvery = 1;
        CampaignBot bot(options);
        ASSERT_TRUE(runUntil(bot, [&] { return inLevel() && !bot.getTrail().empty(); }, 60 * 60))
            << "trail " << testing::PrintToString(bot.getTrail()) << (bot.isStuck() ? ", " + bot.getStuckReason() : "");
        step();
        EXPECT_EQ(bot.getTrail(), (std::vector<std::string>{"title", "map", "level 1"}));
        EXPECT_EQ(levels->getSaveData().currcoin, c.coinsLeft);
        for (int i = 0; i < kBoosterCount; ++i) EXPECT_EQ(levels->getItemSelecteds()[i], i == c.booster) << i;

        // What the level's line will say once it ends.
        levels->addStep(-(levels->getCurrentData().movesLeft - 1));
        ASSERT_TRUE(runUntil(bot, [&] { return !bot.getLevels().empty(); }, 60 * 60));
        const CampaignLevel& played = bot.getLevels().front();
        EXPECT_EQ(played.coinsBefore, c.coins);
        EXPECT_TRUE(played.shopVisited);
        EXPECT_EQ(played.coinsBought, c.bought);
        EXPECT_EQ(played.booster, c.booster);
        bq::desktop::uninstallDesktopPlatform();
    }
    IAPInventory::release();
}

TEST_F(Campaign, ALostLevelIsRetriedThroughTheLosePopupTheMapAndTheBoosterPopup) {
    startFreshCampaign(0);
    CampaignBot bot(CampaignOptions{});
    std::vector<CampaignLevel> told;
    bot.onLevelDone = [&](const CampaignLevel& level) { told.push_back(level); };
    ASSERT_TRUE(runUntil(bot, [&] { return inLevel() && !bot.getTrail().empty(); }, 60 * 30));
    // One move left and a target out of reach: the first chain ends the level short of it,
    // however long a chain the board happens to offer.
    levels->addStep(-(levels->getCurrentData().movesLeft - 1));
    strMapData map = levels->getMapData();
    map.neededscore = 100000;
    levels->setMapData(map);
    ASSERT_TRUE(runUntil(bot, [&] { return bot.getTrail().size() == 5; }, 60 * 60))
        << "trail " << testing::PrintToString(bot.getTrail()) << (bot.isStuck() ? ", " + bot.getStuckReason() : "");
    EXPECT_EQ(bot.getTrail(), (std::vector<std::string>{"title", "map", "level 1", "map", "level 1"}));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].level, 1);
    EXPECT_FALSE(told[0].won);
    EXPECT_EQ(told[0].stars, 0);
    EXPECT_EQ(told[0].coinsBefore, 1000);
    EXPECT_FALSE(bot.isFinished());
    EXPECT_EQ(bot.getLevelsWon(), 0);
}

TEST_F(Campaign, ALevelThatDoesNotEndStopsTheRunAsStuck) {
    startFreshCampaign(0);
    CampaignOptions options;
    options.play.frameLimit = 120;  // far too short to finish any level
    CampaignBot bot(options);
    ASSERT_TRUE(runUntil(bot, [&] { return bot.isFinished(); }, 60 * 60));
    EXPECT_TRUE(bot.isStuck());
    EXPECT_EQ(bot.getStuckReason(), "level 1 did not end");
    EXPECT_EQ(bot.getLevelsWon(), 0);
    EXPECT_TRUE(bot.getLevels().empty());
}

} // namespace
} // namespace bq::test
