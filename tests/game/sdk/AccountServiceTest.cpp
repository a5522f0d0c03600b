// [Game][Account] the game against the real account service over HTTPS on the loopback: sign-in
// and registration, progress going up with each save and coming down on another device, coin
// packages granted by the operator arriving exactly once, refusals and a service that is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AccountCredentials.h"
#include "AccountProgressCloud.h"
#include "AppDelegate.h"
#include "GameManager.h"
#include "LevelManager.h"
#include "Lib/TextBoxEx.h"
#include "TestAccountServer.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "game/sdk/SdkFixture.h"
#include "screens/PopSignIn.h"
#include "screens/PopupCoinShop.h"
#include "support/GameplayFixture.h"

namespace {

const char* const kPackage2 = "com.tarnwix.bramblequox.packagecoin2";

class AccountService : public bq::test::SdkFixtureOn<bq::test::GameplayFixture> {
protected:
    void SetUp() override {
        SdkFixtureOn::SetUp();
        server = std::make_unique<bq::account::testing::TestAccountServer>();
        ASSERT_TRUE(server->ok()) << server->error();
        useService();
        levels->setProgressCloud(AccountProgressCloud::shared());
        openPopup();
    }
    void TearDown() override {
        SdkFixtureOn::TearDown();
        for (const std::string& dir : otherDevices) std::filesystem::remove_all(dir);
        server.reset();
    }

    void useService() {
        VemloxSDK::AccountEndpoint endpoint = savedEndpoint;
        endpoint.liveBaseUrl = server->baseUrl();
        endpoint.devBaseUrl = server->baseUrl();
        endpoint.caFile = server->caFile();
        endpoint.offline = false;
        VemloxSDK::setAccountEndpoint(endpoint);
        http->setTotalTimeoutSeconds(10);
    }
    void openPopup() {
        popup = PopSignIn::create();
        scene->addChild(popup);
    }
    // The same game on another device: its own data directory, a fresh start of every manager.
    void switchToAnotherDevice() {
        ASSERT_TRUE(stepUntil([] { return VemloxSDK::WWW::getRequestsInFlight() == 0; }));
        char pattern[] = "/tmp/bq-device-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        otherDevices.push_back(pattern);
        files->setWritablePath(pattern);
        popup->removeFromParent();
        resetManagers();
        VemloxSDK::VemloxSdk::resetForTests();
        sdk = VemloxSDK::VemloxSdk::GetInstance();
        levels = startLevels();
        levels->setProgressCloud(AccountProgressCloud::shared());
        openPopup();
    }
    void press(const char* name) { popup->onSelected(popup->getMenu()->getChildByName(name)); }
    // Registers (then signs in) or signs in through the dialog, as a player would.
    void enter(bool registering, const std::string& user, const std::string& password) {
        popup->Show();
        if (registering) press("itemreg");
        popup->getUserBox()->setText(user);
        popup->getPasswordBox()->setText(password);
        press("itemok");
    }
    bool signedInAndClosed() {
        return stepUntil([&] {
            return GameManager::getInstance()->isSignedIn && !popup->isShow() && VemloxSDK::WWW::getRequestsInFlight() == 0;
        });
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> shown;
        for (engine::Node* child : scene->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) shown.push_back(label->getString());
        }
        return shown;
    }
    bool idle() {
        return stepUntil([] { return VemloxSDK::WWW::getRequestsInFlight() == 0; });
    }

    std::unique_ptr<bq::account::testing::TestAccountServer> server;
    PopSignIn* popup = nullptr;
    std::vector<std::string> otherDevices;
};

TEST_F(AccountService, ProgressGoesUpWithEachSaveAndASecondDeviceAdoptsIt) {
    enter(true, "Ann7", "ann-pass-1");
    ASSERT_TRUE(signedInAndClosed()) << ::testing::PrintToString(messages());
    std::vector<std::string> shown = messages();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Welcome Ann7"), shown.end());
    levels->playLevel(4);  // saves, and the save goes up
    levels->saveScore(true, false);
    levels->addCoin(321);
    ASSERT_TRUE(idle());
    strSaveData played = levels->getSaveData();
    ASSERT_EQ(played.playableid, 4);

    switchToAnotherDevice();
    EXPECT_EQ(levels->getSaveData().playableid, 0);
    enter(false, "ann7", "ANN-PASS-1");  // names and passwords are case-insensitive at the service
    ASSERT_TRUE(signedInAndClosed()) << ::testing::PrintToString(messages());
    bq::test::expectSameRecord(levels->getSaveData(), played, false);
    EXPECT_EQ(levels->getCurrMapId(), played.lastplay);
    EXPECT_EQ(AccountCredentials::sessionId(), sdk->getSession());
}

TEST_F(AccountService, AGrantReachesTheCoinsOnceWhenEveryCheckComesAtOnce) {
    enter(true, "bea42", "bea-pass");
    ASSERT_TRUE(signedInAndClosed());
    int before = levels->getSaveData().currcoin;
    ASSERT_FALSE(server->grant("bea42", kPackage2).empty());

    // The shop opening, a return to the foreground and the level map opening, all at once.
    PopupCoinShop* shop = PopupCoinShop::create();
    ASSERT_NE(shop, nullptr);
    scene->addChild(shop);
    shop->Show();
    AppDelegate app;
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    levels->checkFulFillExchange();
    ASSERT_TRUE(idle());
    stepFor(0.2f);
    ASSERT_TRUE(idle());
    EXPECT_EQ(levels->getSaveData().currcoin, before + 2200);
    std::vector<std::string> shown = messages();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "You've earn 2200 gold"), 1) << ::testing::PrintToString(shown);
    // The two checks that came second asked for it too and were refused by the service.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "This exchange was already processed."), 2);

    levels->checkFulFillExchange();  // nothing is left to redeem
    ASSERT_TRUE(idle());
    EXPECT_EQ(levels->getSaveData().currcoin, before + 2200);
}

TEST_F(AccountService, AWrongPasswordShowsTheServicesMessage) {
    enter(true, "cai88", "right-pass");
    ASSERT_TRUE(signedInAndClosed());
    GameManager::getInstance()->isSignedIn = false;  // as after signing out
    size_t shownBefore = messages().size();
    enter(false, "cai88", "wrong-pass");
    ASSERT_TRUE(stepUntil([&] { return messages().size() > shownBefore && idle(); }));
    std::string shown = messages().back();
    EXPECT_FALSE(GameManager::getInstance()->isSignedIn);
    EXPECT_TRUE(popup->isShow());

    // The very text the service answers a wrong password with.
    std::string answered;
    sdk->onLogin = [&](VemloxSDK::IResult* result) {
        EXPECT_EQ(result->getErrorCode(), VemloxSDK::kErrorInvalidUserNamePassword);
        answered = result->getMessage();
    };
    sdk->login("cai88", "wrong-pass");
    ASSERT_TRUE(stepUntil([&] { return !answered.empty(); }));
    EXPECT_EQ(shown, answered);
}

TEST_F(AccountService, AStoppedServiceGivesTheTransportFailureAndLosesNothing) {
    enter(true, "dov5", "dov-pass");
    ASSERT_TRUE(signedInAndClosed());
    levels->playLevel(2);
    ASSERT_TRUE(idle());
    std::string oldAddress = server->baseUrl();
    ASSERT_TRUE(server->restart());  // the old address is gone; nothing listens there
    VemloxSDK::AccountEndpoint gone = VemloxSDK::accountEndpoint();
    gone.liveBaseUrl = gone.devBaseUrl = oldAddress;
    VemloxSDK::setAccountEndpoint(gone);

    int failures = 0;
    levels->addCoin(55);
    levels->checkFulFillExchange();
    ASSERT_TRUE(idle());
    for (const std::string& text : messages()) failures += text.empty();
    EXPECT_EQ(failures, 2) << "an upload and a look-up, each with the transport failure's empty message";
    int coins = levels->getSaveData().currcoin;
    EXPECT_EQ(bq::test::intAt(readSaveFile(), 4), coins) << "the save on the device has it";

    useService();  // back on its new address: the next save carries everything
    levels->saveScore(true, false);
    ASSERT_TRUE(idle());
    strSaveData kept = levels->getSaveData();
    switchToAnotherDevice();
    enter(false, "dov5", "dov-pass");
    ASSERT_TRUE(signedInAndClosed());
    bq::test::expectSameRecord(levels->getSaveData(), kept, false);
}

}  // namespace
