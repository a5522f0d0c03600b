// The desktop's platform side, headless: analytics lines, the sandbox store's replies through
// the native call-backs, advert placeholders and the answers of everything else the game calls.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <regex>

#include "AutoplayJobs.h"
#include "DesktopPlatform.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/JniBridge.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "support/ScratchDirectory.h"
#include "platform/FacebookAgent.h"
#include "platform/FlurryAgent.h"
#include "platform/FlurryHelper.h"
#include "platform/GAManager.h"
#include "platform/IAPInventory.h"
#include "platform/NativeUtils.h"
#include "support/EngineFixture.h"

using namespace engine;
using bq::desktop::DesktopPlatform;
using bq::desktop::StoreMode;

namespace {

// Drives the desktop's replacement for the phone services through the same calls the game makes,
// and watches what comes out: analytics lines, call-backs, nodes in the running scene and logged
// text. Each test starts with a newly installed platform over a scratch directory. What the
// platform logs is collected in said, what the JNI bridge logs in reports, and reports staying
// empty is the sign that calls found their implementation. Store replies and advert changes are
// checked after stepping frames, while ending an autoplay run must act without a step.
const std::string kCoin3 = "com.tarnwix.bramblequox.packagecoin3";

class DesktopPlatformTest : public bq::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The data path is built from this one, so without a scratch directory it would shrink to
        // "data" in the working directory. The assertion stops the set-up before that.
        ASSERT_FALSE(scratch.path().empty());
        // Singletons outlive a test; releasing them here as well as in TearDown keeps products and
        // call-backs of an earlier test out of this one.
        IAPInventory::release();
        FacebookAgent::release();
        JniBridge::resetReports();
        // The handler captures this fixture and is held by static state, so TearDown has to clear
        // it before the fixture is destroyed.
        JniBridge::setLogHandler([this](const std::string& message) { reports.push_back(message); });
        install(StoreMode::APPROVE);
    }
    void TearDown() override {
        // The platform goes first, while the engine and the said vector its log writes to still
        // exist. The base class, which set the engine up, is taken down last.
        bq::desktop::uninstallDesktopPlatform();
        JniBridge::setLogHandler(nullptr);
        IAPInventory::release();
        FacebookAgent::release();
        EngineFixture::TearDown();
    }

    // Can be called again inside a test to switch the store mode. The platform pointer is then
    // replaced, so a copy taken before must not be used; the data directory stays the same.
    void install(StoreMode mode) {
        DesktopPlatform::Options options;
        options.dataDir = scratch.path() + "data";
        options.storeMode = mode;
        options.log = [this](const std::string& line) { said.push_back(line); };
        platform = bq::desktop::installDesktopPlatform(options);
    }

    // Reads the file from the start on each call while the platform is still installed, so events
    // have to reach the file as they are logged and not just at shutdown.
    std::vector<std::string> analyticsLines() const {
        std::ifstream file(platform->getAnalyticsPath());
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    bool saidSomething(const std::string& part) const {
        for (const std::string& line : said)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    bq::test::ScratchDirectory scratch;
    // Not owned: it comes from installDesktopPlatform and is given up through
    // uninstallDesktopPlatform, so no test deletes it.
    DesktopPlatform* platform = nullptr;
    std::vector<std::string> said;
    std::vector<std::string> reports;
};

TEST_F(DesktopPlatformTest, AnalyticsFileGetsOneJsonObjectPerEvent) {
    GAManager::trackingScreen("MainMenuScreen");
    // The label carries a quote and a line break on purpose. If the break were written raw, this
    // event would take two lines and the count of four below would fail.
    GAManager::trackingEvent("UX_Shop", "ClickBuy: Package_0", "quote \" and\nnew line", 1);
    FlurryHelper::trackingEvent("ShopShowed");
    FlurryAgent::logEvent("LevelWon", {{"stars", "3"}, {"level", "12"}});

    std::vector<std::string> lines = analyticsLines();
    // Has to stop the test, because the line index is also used on kinds, which has just four
    // entries.
    ASSERT_EQ(lines.size(), 4u);
    const char* kinds[] = {"screen", "event", "flurry", "flurry"};
    // The documents are kept beyond the loop because the checks after it hold references into
    // them.
    std::vector<rapidjson::Document> events(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        events[i].Parse(lines[i].c_str());
        // Stops here on a bad line, since the member look-ups below need a parsed object.
        ASSERT_FALSE(events[i].HasParseError());
        ASSERT_TRUE(events[i]["time"].IsString());
        EXPECT_TRUE(std::regex_match(events[i]["time"].GetString(),
                                     std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
        EXPECT_STREQ(events[i]["kind"].GetString(), kinds[i]);
        ASSERT_TRUE(events[i]["fields"].IsObject());
    }
    EXPECT_STREQ(events[0]["fields"]["screen"].GetString(), "MainMenuScreen");
    const auto& shop = events[1]["fields"];
    EXPECT_STREQ(shop["category"].GetString(), "UX_Shop");
    EXPECT_STREQ(shop["action"].GetString(), "ClickBuy: Package_0");
    EXPECT_STREQ(shop["label"].GetString(), "quote \" and\nnew line");
    EXPECT_EQ(shop["value"].GetInt64(), 1);
    EXPECT_FALSE(shop.HasMember("screen"));
    EXPECT_STREQ(events[2]["fields"]["name"].GetString(), "ShopShowed");
    // Flurry parameters stay strings even when they look like numbers, unlike the event's value
    // above, which is read as an integer.
    EXPECT_STREQ(events[3]["fields"]["parameters"]["level"].GetString(), "12");
    EXPECT_STREQ(events[3]["fields"]["parameters"]["stars"].GetString(), "3");
}

TEST_F(DesktopPlatformTest, SandboxPurchaseReachesOnPurchasedOnALaterFrame) {
    struct Case {
        StoreMode mode;
        bool success;
    };
    for (Case c : {Case{StoreMode::APPROVE, true}, Case{StoreMode::DECLINE, false}, Case{StoreMode::CANCEL, false}}) {
        SCOPED_TRACE(bq::desktop::storeModeName(c.mode));
        install(c.mode);
        std::vector<std::pair<std::string, bool>> purchases;
        uint64_t deliveredAt = 0;
        // The call-back refers to locals of this loop pass, so the frames that deliver it must be
        // stepped before the pass ends.
        IAPInventory::getInstance()->purchaseItem(kCoin3, true, [&](const std::string& id, bool ok) {
            purchases.emplace_back(id, ok);
            deliveredAt = director->getTotalFrames();
        });
        uint64_t askedAt = director->getTotalFrames();
        // The two steps fence in the delay: nothing may arrive within 0.45 seconds, and the answer
        // must be there after 0.65.
        stepFor(0.45f);
        EXPECT_TRUE(purchases.empty()) << "the store takes its time";
        stepFor(0.2f);
        ASSERT_EQ(purchases.size(), 1u);
        EXPECT_EQ(purchases[0], std::make_pair(kCoin3, c.success));
        // Strictly greater, so an answer given inside purchaseItem itself would fail: the game may
        // count on having returned from the call first.
        EXPECT_GT(deliveredAt, askedAt);
        // Another second leaves room for a second report to show up, if the store made one.
        stepFor(1);
        EXPECT_EQ(purchases.size(), 1u) << "one report per purchase";
    }
    // The streamed text is evaluated only when the expectation fails, so front() is never called
    // on an empty vector.
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(DesktopPlatformTest, SandboxQueryAnswersEveryProduct) {
    int queried = 0;
    IAPInventory* inventory = IAPInventory::getInstance();
    inventory->queryInventory([&queried] { ++queried; });
    stepFor(0.7f);
    EXPECT_EQ(queried, 1);
    for (const std::string& id : IAPInventory::coinPackageIds())
        EXPECT_EQ(inventory->getSku(id), (SkuItem{id, id + " (sandbox)", "sandbox", false}));
}

TEST_F(DesktopPlatformTest, BannerSitsWhereAskedAndFollowsTheRunningScene) {
    NativeUtils::showAd();
    NativeUtils::setAdPosition(kAdPositionBottom);
    step();
    Node* banner = platform->getBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getParent(), director->getRunningScene());
    Size visible = director->getVisibleSize();
    // The position is the banner's lower left corner with y growing upwards: 0 puts it at the
    // bottom, and the top needs the visible height less the banner's own.
    EXPECT_EQ(banner->getPosition(), Vec2(0, 0));
    EXPECT_EQ(banner->getContentSize(), Size(visible.width, DesktopPlatform::kBannerHeight));

    NativeUtils::setAdPosition(kAdPositionTop);
    step();
    EXPECT_EQ(banner->getPosition(), Vec2(0, visible.height - DesktopPlatform::kBannerHeight));

    // After the scene change the banner is asked for again instead of reusing the old pointer,
    // which may have gone with the old scene.
    Scene* next = Scene::create();
    director->replaceScene(next);
    step();
    ASSERT_NE(platform->getBanner(), nullptr);
    EXPECT_EQ(platform->getBanner()->getParent(), next);

    NativeUtils::hideAd();
    step();
    EXPECT_EQ(platform->getBanner(), nullptr);
    // Looks in the scene too, because a platform that merely forgot its pointer would still leave
    // the node on screen.
    EXPECT_EQ(next->getChildByName("desktop_ad_banner"), nullptr);
}

TEST_F(DesktopPlatformTest, FullScreenAdvertSwallowsTouchesAndClosesItself) {
    int touches = 0;
    Layer* game = Layer::create();
    scene->addChild(game);
    // Stands for the game under the advert: each touch that gets through to it adds one.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&touches](Touch*, Event*) { ++touches; return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, game);

    NativeUtils::showFullScreenAd();
    step();
    ASSERT_NE(platform->getInterstitial(), nullptr);
    EXPECT_EQ(platform->getInterstitial()->getContentSize(), director->getVisibleSize());
    tap(700, 900);
    EXPECT_EQ(touches, 0);

    // The advert has to be up after one second and gone after 1.6, with nobody closing it.
    stepFor(1.0f);
    EXPECT_NE(platform->getInterstitial(), nullptr);
    stepFor(0.6f);
    EXPECT_EQ(platform->getInterstitial(), nullptr);
    tap(700, 900);
    EXPECT_EQ(touches, 1);

    // A bot's run that ends under an advert closes it at once: the next run starts uncovered.
    NativeUtils::showFullScreenAd();
    step();
    ASSERT_NE(platform->getInterstitial(), nullptr);
    // No frame is stepped between this call and the checks, so a removal put off to the next frame
    // would fail.
    bq::desktop::endAutoplayRun();
    EXPECT_EQ(platform->getInterstitial(), nullptr);
    EXPECT_EQ(scene->getChildByName("desktop_ad_interstitial"), nullptr);
    tap(700, 900);
    EXPECT_EQ(touches, 2);
}

TEST_F(DesktopPlatformTest, SharingIsAnsweredNotShared) {
    std::vector<bool> answers;
    FacebookAgent::getInstance()->shareDialog("I scored", "Come play", [&answers](bool shared) { answers.push_back(shared); });
    step();
    // Comparing the whole vector checks two things at once: the call-back ran exactly once, and it
    // said false.
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(DesktopPlatformTest, EveryCallTheGameMakesFindsItsHostImplementation) {
    // Results are ignored here. What counts is that each call leaves the bridge nothing to report,
    // so a new native call of the game belongs in this list.
    NativeUtils::isSignedIn();
    NativeUtils::signIn();
    NativeUtils::signOut();
    NativeUtils::submitScore("board", 10);
    NativeUtils::unlockAchievement("a");
    NativeUtils::incrementAchievement("a", 2);
    NativeUtils::showAchievements();
    NativeUtils::showLeaderboards();
    NativeUtils::showLeaderboard("board");
    NativeUtils::showAd();
    NativeUtils::hideAd();
    NativeUtils::setAdPosition(kAdPositionBottom);
    NativeUtils::showFullScreenAd();
    NativeUtils::rateApp();
    NativeUtils::openAppPackage("com.tarnwix.other");
    NativeUtils::openURL("https://example.com/tarnwix");
    NativeUtils::postATweet("hi");
    GAManager::trackingScreen("s");
    FlurryHelper::trackingPageview("p");
    FlurryAgent::logEvent("e");
    FlurryAgent::logEvent("e", {{"k", "v"}});
    // These calls pass no call-back, as the game may. No frame is stepped before the check, so it
    // covers the calls and not their later answers.
    FacebookAgent::getInstance()->shareDialog("a", "b", nullptr);
    FacebookAgent::getInstance()->openPage();
    IAPInventory::getInstance()->queryInventory(nullptr);
    IAPInventory::getInstance()->purchaseItem(kCoin3, false, nullptr);
    IAPInventory::getInstance()->consumeItem(kCoin3);
    EXPECT_TRUE(reports.empty()) << reports.front();
    // Rating and links are told on standard output.
    EXPECT_TRUE(saidSomething("rate the game"));
    EXPECT_TRUE(saidSomething("open URL https://example.com/tarnwix"));
    EXPECT_TRUE(saidSomething("open app package com.tarnwix.other"));
}

TEST(DesktopStoreMode, ParsesTheHostOption) {
    EXPECT_EQ(bq::desktop::parseStoreMode("approve"), StoreMode::APPROVE);
    EXPECT_EQ(bq::desktop::parseStoreMode("decline"), StoreMode::DECLINE);
    EXPECT_EQ(bq::desktop::parseStoreMode("cancel"), StoreMode::CANCEL);
    // Letter case matters, and an unknown word gives no mode instead of falling back to one.
    EXPECT_EQ(bq::desktop::parseStoreMode("Approve"), std::nullopt);
    EXPECT_EQ(bq::desktop::parseStoreMode(""), std::nullopt);
}

} // namespace
