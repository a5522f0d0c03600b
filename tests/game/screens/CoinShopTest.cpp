// [Game][Popups] the coin shop against the desktop's sandbox store: what is asked of the store,
// the coins each approved purchase credits (once), nothing on a declined or cancelled one or
// after the shop is gone, its analytics, exchange redemption only while signed in, and the HUD's
// shop at tag 20 whose coin count follows a purchase.
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DesktopPlatform.h"
#include "support/PopupsFixture.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "platform/IAPInventory.h"
#include "platform/NativeCallbacks.h"
#include "screens/PopupCoinShop.h"

namespace bq::test {
namespace {

using bq::desktop::StoreMode;

struct ShopEvent {
    std::string action, label;
    bool operator==(const ShopEvent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ShopEvent& e) { return out << "{" << e.action << ", " << e.label << "}"; }

// Counts the account service's redemption requests.
struct RedemptionLog : ProgressCloud {
    void uploadProgress(const std::string&) override {}
    void downloadProgress() override {}
    void checkFulFillExchange() override { ++lookups; }
    int lookups = 0;
};

class CoinShop : public PopupsFixture {
protected:
    static constexpr float kStoreDelay = 0.5f;

    void SetUp() override {
        PopupsFixture::SetUp();
        PopupsFixture::platform.reset();  // the desktop platform side answers instead of the recorder
        IAPInventory::release();
        install(StoreMode::APPROVE);
        shop = PopupCoinShop::create();
        ASSERT_NE(shop, nullptr);
        scene->addChild(shop);
    }
    void TearDown() override {
        shop = nullptr;
        levels->setProgressCloud(nullptr);
        PopupsFixture::TearDown();
        bq::desktop::uninstallDesktopPlatform();
        IAPInventory::release();
    }

    void install(StoreMode mode) {
        bq::desktop::DesktopPlatform::Options options;
        options.dataDir = dataDir + "/platform";
        options.storeMode = mode;
        options.storeDelaySeconds = kStoreDelay;
        options.log = [this](const std::string& line) { said.push_back(line); };
        desktop = bq::desktop::installDesktopPlatform(options);
    }

    int coins() const { return levels->getSaveData().currcoin; }
    void open() {
        shop->Show();
        stepFor(0.6f);
    }
    engine::Node* packageButton(int index) const { return shop->getMenu()->getChildByTag(index); }
    void tapPackage(int index) { tapNode(packageButton(index)); }
    void tapClose() { tapNode(shop->getMenu()->getChildByName("itemclose")); }
    // Lets the sandbox store answer.
    void waitForStore() { stepFor(kStoreDelay + 0.1f); }

    // The shop's Google Analytics events as the platform side wrote them.
    std::vector<ShopEvent> shopEvents() const {
        std::vector<ShopEvent> events;
        std::ifstream file(desktop->getAnalyticsPath());
        for (std::string line; std::getline(file, line);) {
            rapidjson::Document d;
            d.Parse(line.c_str());
            if (d.HasParseError() || !d.HasMember("kind") || std::string(d["kind"].GetString()) != "event") continue;
            const auto& f = d["fields"];
            if (std::string(f["category"].GetString()) != "UX_Shop") continue;
            EXPECT_EQ(f["value"].GetInt(), 1);
            events.push_back({f["action"].GetString(), f["label"].GetString()});
        }
        return events;
    }
    std::vector<std::string> flurryNames() const {
        std::vector<std::string> names;
        std::ifstream file(desktop->getAnalyticsPath());
        for (std::string line; std::getline(file, line);) {
            rapidjson::Document d;
            d.Parse(line.c_str());
            if (!d.HasParseError() && d.HasMember("kind") && std::string(d["kind"].GetString()) == "flurry")
                names.push_back(d["fields"]["name"].GetString());
        }
        return names;
    }
    int saidCount(const std::string& fragment) const {
        int n = 0;
        for (const auto& line : said) n += line.find(fragment) != std::string::npos;
        return n;
    }

    bq::desktop::DesktopPlatform* desktop = nullptr;
    PopupCoinShop* shop = nullptr;
    std::vector<std::string> said;
};

TEST_F(CoinShop, ListsTheFourPackagesWithTheirCoinsAndPrices) {
    const char* coinTexts[] = {"500", "2200", "4500", "11000"};
    const char* priceTexts[] = {"$0.99", "$3.99", "$7.99", "$19.99"};
    EXPECT_EQ(shop->getPurchasedPackage(), PopupCoinShop::kNoPackage);
    for (int i = 0; i < kCoinPackageCount; ++i) {
        SCOPED_TRACE(i);
        engine::Node* button = packageButton(i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getName(), IAPInventory::coinPackageIds()[static_cast<size_t>(i)]);
        std::vector<std::string> texts;
        for (engine::Node* child : button->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
        EXPECT_EQ(texts, (std::vector<std::string>{coinTexts[i], priceTexts[i]}));
        // One under the other, top down.
        if (i > 0) {
            EXPECT_LT(button->getPositionY(), packageButton(i - 1)->getPositionY());
        }
    }
}

TEST_F(CoinShop, EachApprovedPurchaseCreditsItsPackageOnceAndOthersNothing) {
    struct Case {
        StoreMode mode;
        int package;
        int credited;
        const char* price;  // the purchase's analytics text, when approved
    };
    const Case cases[] = {
        {StoreMode::APPROVE, 0, 500, "PurchasePackage_0.990000"},
        {StoreMode::APPROVE, 1, 2200, "PurchasePackage_3.990000"},
        {StoreMode::APPROVE, 2, 4500, "PurchasePackage_7.990000"},
        {StoreMode::APPROVE, 3, 11000, "PurchasePackage_19.990000"},
        {StoreMode::DECLINE, 2, 0, nullptr},
        {StoreMode::CANCEL, 3, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(bq::desktop::storeModeName(c.mode)) + " package " + std::to_string(c.package));
        install(c.mode);
        open();
        const int before = coins();
        const int lastPackage = shop->getPurchasedPackage();
        const std::string& id = IAPInventory::coinPackageIds()[static_cast<size_t>(c.package)];
        tapPackage(c.package);
        EXPECT_EQ(saidCount("sandbox store: purchase of " + id + " (consumable)"), 1);
        EXPECT_EQ(coins(), before);  // nothing before the store has answered
        waitForStore();
        EXPECT_EQ(coins(), before + c.credited);
        // Saved at once.
        levels->loadDataUser();
        EXPECT_EQ(coins(), before + c.credited);
        // Frames later the purchase is not credited again.
        stepFor(2);
        EXPECT_EQ(coins(), before + c.credited);
        EXPECT_EQ(shop->getPurchasedPackage(), c.credited ? c.package : lastPackage);
        EXPECT_FALSE(IAPInventory::getInstance()->getSku(id).owned);

        const std::string click = "ClickBuy: Package_" + std::to_string(c.package);
        std::vector<ShopEvent> expected = {{"ShopShowed", "ShopShow"}, {click, click}};
        if (c.price) expected.push_back({c.price, c.price});
        EXPECT_EQ(shopEvents(), expected);
        std::vector<std::string> flurry = {"ShopShowed", click};
        if (c.price) flurry.emplace_back(c.price);
        EXPECT_EQ(flurryNames(), flurry);

        tapClose();
        stepFor(0.6f);
        std::filesystem::remove(desktop->getAnalyticsPath());
        said.clear();
    }
}

TEST_F(CoinShop, TwoPurchasesOfOnePackageCreditItTwice) {
    open();
    const int before = coins();
    tapPackage(1);
    waitForStore();
    tapPackage(1);
    waitForStore();
    EXPECT_EQ(coins(), before + 2 * 2200);
    // Two taps before the first answer: two purchases, each credited once.
    tapPackage(0);
    tapPackage(0);
    waitForStore();
    EXPECT_EQ(coins(), before + 2 * 2200 + 2 * 500);
}

TEST_F(CoinShop, APurchaseAnsweredAfterTheShopClosedIsStillCredited) {
    open();
    const int before = coins();
    tapPackage(2);
    tapClose();
    stepFor(0.6f);
    EXPECT_FALSE(shop->isShow());
    waitForStore();
    EXPECT_EQ(coins(), before + 4500);
}

TEST_F(CoinShop, AReplyAfterTheShopIsGoneCreditsNothingAndReachesNothing) {
    open();
    const int before = coins();
    tapPackage(3);
    // The owning screen is left before the store answers: the shop is destroyed with it.
    director->replaceScene(engine::Scene::create());
    step();
    shop = nullptr;
    EXPECT_FALSE(IAPInventory::getInstance()->hasPurchaseCallback());
    waitForStore();
    EXPECT_EQ(saidCount("purchase of " + IAPInventory::coinPackageIds()[3] + " approved"), 1);
    EXPECT_EQ(coins(), before);
}

TEST_F(CoinShop, ANewShopsPurchaseIsNotWithdrawnByAnOldShopGoing) {
    // The HUD's shop buys while the map's is being torn down: the old one's going must leave
    // the new one's call-back in place.
    auto* other = PopupCoinShop::create();
    scene->addChild(other);
    open();
    other->Show();
    stepFor(0.6f);
    const int before = coins();
    shop->onSelected(packageButton(0));
    other->onSelected(other->getMenu()->getChildByTag(1));
    shop->removeFromParent();
    shop = nullptr;
    step();
    EXPECT_TRUE(IAPInventory::getInstance()->hasPurchaseCallback());
    waitForStore();
    // Both replies go to the call-back installed last: the second shop's.
    EXPECT_EQ(coins(), before + 500 + 2200);
    EXPECT_EQ(other->getPurchasedPackage(), 1);
}

TEST_F(CoinShop, ReportsOfUnknownProductsAndFailuresGrantNothing) {
    open();
    tapPackage(0);  // installs the shop's call-back
    waitForStore();
    const int before = coins();
    NativeCallbacks::nativePurchaseItem("com.tarnwix.bramblequox.packagecoin9", true);
    NativeCallbacks::nativePurchaseItem("", true);
    NativeCallbacks::nativePurchaseItem(IAPInventory::coinPackageIds()[3], false);
    step();  // the reports arrive on the main thread at the next frame
    EXPECT_EQ(coins(), before);
    EXPECT_EQ(shop->getPurchasedPackage(), 0) << "unknown products leave the last package as it was";
    // The call-back is still in place: a good report after them is credited.
    NativeCallbacks::nativePurchaseItem(IAPInventory::coinPackageIds()[1], true);
    step();
    EXPECT_EQ(coins(), before + 2200);
    EXPECT_EQ(shop->getPurchasedPackage(), 1);
}

TEST_F(CoinShop, OpeningAndClosingRedeemExchangesOnlyWhileSignedIn) {
    RedemptionLog cloud;
    levels->setProgressCloud(&cloud);
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn);
        cloud.lookups = 0;
        GameManager::getInstance()->isSignedIn = signedIn;
        open();
        EXPECT_EQ(cloud.lookups, signedIn ? 1 : 0);
        tapClose();
        tapClose();  // a second tap while closing does nothing
        stepFor(0.6f);
        EXPECT_EQ(cloud.lookups, signedIn ? 2 : 0);
    }
    GameManager::getInstance()->isSignedIn = false;
}

// The level's own shop: found at tag 20 of the HUD, opened by "show_shop", and the HUD's coin
// count follows what it buys.
TEST_F(CoinShop, ShowShopInALevelOpensTheHudsShopAndItsCoinCountFollowsAPurchase) {
    playLevel(level(0, 1, 20));
    shop = nullptr;  // the fixture's shop went with the scene the level replaced
    auto* hudShop = popup<PopupCoinShop>(kShopTag);
    ASSERT_NE(hudShop, nullptr);
    EXPECT_FALSE(hudShop->isShow());
    auto* coinLabel = dynamic_cast<engine::Label*>(hud()->getChildByTag(6));
    ASSERT_NE(coinLabel, nullptr);
    const int before = levels->getSaveData().currcoin;
    EXPECT_EQ(coinLabel->getString(), std::to_string(before));

    engine::NotificationCenter::getInstance()->postNotification("show_shop");
    stepFor(0.6f);
    EXPECT_TRUE(hudShop->isShow());
    tapNode(hudShop->getMenu()->getChildByTag(2));
    stepFor(0.7f);
    EXPECT_EQ(levels->getSaveData().currcoin, before + 4500);
    EXPECT_EQ(coinLabel->getString(), std::to_string(before + 4500));
}

} // namespace
} // namespace bq::test
