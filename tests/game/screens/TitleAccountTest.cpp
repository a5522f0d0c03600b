// [Game][SignIn] the title screen with the game's own account client: a remembered session
// reaches the service's requests, sign-out forgets it for the next start, and the sign-in button
// opens the sign-in dialog.
#include <gtest/gtest.h>

#include <algorithm>

#include "AccountCredentials.h"
#include "AccountProgressCloud.h"
#include "AccountTitle.h"
#include "ScreensFixture.h"
#include "engine/Settings.h"
#include "game/sdk/SdkFixture.h"
#include "screens/PopSignIn.h"

namespace bq::test {
namespace {

class TitleAccount : public SdkFixtureOn<ScreensFixture> {
protected:
    void SetUp() override {
        SdkFixtureOn::SetUp();
        levels->setProgressCloud(AccountProgressCloud::shared());
        MenuScene::setAccount(AccountTitle::shared());
    }
    void TearDown() override {
        MenuScene::setAccount(nullptr);
        SdkFixtureOn::TearDown();
    }
};

TEST_F(TitleAccount, ARememberedSessionSignsInUntilTheSignOut) {
    // An earlier version of the game kept the session in the settings store.
    engine::Settings* settings = engine::Settings::getInstance();
    settings->setStringForKey("sesssionid", "S-kept");
    settings->setStringForKey("username", "kim9");
    levels->playLevel(5);
    const std::string any = R"({"success":true,"data":"","exchanges":[]})";
    LocalHttpServer server({jsonReply(any), jsonReply(any), jsonReply(any)});
    useServer(server);

    MenuScene* title = openTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(game->isSignedIn);
    EXPECT_EQ(sdk->getSession(), "S-kept");
    EXPECT_TRUE(titleLayer()->getLogoutItem()->isVisible());
    EXPECT_FALSE(titleLayer()->getLoginItem()->isVisible());
    EXPECT_EQ(settings->getStringForKey("sesssionid", "none"), "none") << "moved to the protected store";
    EXPECT_EQ(AccountCredentials::sessionId(), "S-kept");

    // The download (empty: the device's progress goes up) and the exchange look-up, each with
    // the session.
    ASSERT_TRUE(stepUntil([&] { return server.finished(); }));
    std::vector<std::string> paths;
    for (const SeenRequest& request : requestsOf(server)) {
        paths.push_back(request.path);
        ASSERT_FALSE(request.fields.empty());
        EXPECT_EQ(request.fields[0], (FormField{"session", "S-kept"})) << request.path;
    }
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/dev/api/1/game/get-progress", "/dev/api/1/game/save-progress",
                                               "/dev/api/1/transaction/get-unfulfilled-exchanges"}));
    EXPECT_EQ(levels->getSaveData().playableid, 5);

    tapNode(titleLayer()->getLogoutItem());
    EXPECT_FALSE(game->isSignedIn);
    EXPECT_EQ(AccountCredentials::sessionId(), "");
    EXPECT_EQ(settings->getStringForKey("latestid"), "kim9");

    // The next start restores nothing; the sign-in button opens the dialog.
    VemloxSDK::VemloxSdk::resetForTests();
    sdk = VemloxSDK::VemloxSdk::GetInstance();
    title = openTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(game->isSignedIn);
    EXPECT_EQ(sdk->getSession(), "");
    auto* popup = dynamic_cast<PopSignIn*>(title->getSignInPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isShow());
    tapNode(titleLayer()->getLoginItem());
    EXPECT_TRUE(popup->isShow());
    EXPECT_EQ(server.requests().size(), 3u) << "nothing more was sent";
}

}  // namespace
}  // namespace bq::test
