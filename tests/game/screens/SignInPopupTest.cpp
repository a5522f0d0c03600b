// [Game][SignIn] the sign-in dialog: the checks of typed values, registration followed by
// sign-in, the download and the close, the service's refusals, and where the secrets are kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AccountCredentials.h"
#include "AccountProgressCloud.h"
#include "GameManager.h"
#include "LevelManager.h"
#include "Lib/TextBoxEx.h"
#include "engine/CredentialStore.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Settings.h"
#include "engine/SpriteFrameCache.h"
#include "support/DrawnFrame.h"
#include "support/GameplayFixture.h"
#include "game/sdk/SdkFixture.h"
#include "screens/PopSignIn.h"
#include "support/PlatformRecorder.h"

using bq::test::DrawnFrame;
using bq::test::FormField;
using bq::test::jsonReply;
using bq::test::LocalHttpServer;

namespace {

// Runs the sign-in dialog inside a gameplay scene with progress wired to the shared account cloud,
// so a sign-in in a test goes on to the download and upload that follow it. Tests act through
// press() and type(), then read the outcome from four places: the labels in the scene, the stored
// credentials, the requests a local server received, and swaps, which counts "sign_in_out_check"
// notifications.
class SignInPopup : public bq::test::SdkFixtureOn<bq::test::GameplayFixture> {
protected:
    void SetUp() override {
        SdkFixtureOn::SetUp();
        levels->setProgressCloud(AccountProgressCloud::shared());
        popup = PopSignIn::create();
        ASSERT_NE(popup, nullptr);
        scene->addChild(popup);
        // The observer is registered under this fixture's address, and its lambda captures that
        // same address. TearDown() must therefore remove it, since a later post would otherwise
        // write to swaps in a destroyed fixture.
        engine::NotificationCenter::getInstance()->addObserver(this, "sign_in_out_check",
                                                               [this](engine::Ref*) { ++swaps; });
    }
    void TearDown() override {
        // Done before the base teardown, so that a notification posted while the game is taken
        // down no longer reaches swaps.
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        SdkFixtureOn::TearDown();
    }

    // Only labels that are direct children of the scene count; those nested inside the popup are
    // left out. They come in child order, and the tests rely on that when they take back() as the
    // newest message. A label that has been removed from the scene is no longer listed.
    std::vector<std::string> messages() const {
        std::vector<std::string> shown;
        for (engine::Node* child : scene->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) shown.push_back(label->getString());
        }
        return shown;
    }
    // Calls the popup's handler directly instead of simulating a touch, so button positions and
    // running animations play no part. The fatal assertion returns from press() only: with an
    // unknown name the calling test fails but carries on with its next line.
    void press(const char* name) {
        engine::Node* item = popup->getMenu()->getChildByName(name);
        ASSERT_NE(item, nullptr) << name;
        popup->onSelected(item);
    }
    void type(const std::string& user, const std::string& password) {
        popup->getUserBox()->setText(user);
        popup->getPasswordBox()->setText(password);
    }
    // Opened in binary mode so that a text search sees the bytes just as they are stored, whatever
    // the file's format.
    std::string fileBytes(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    PopSignIn* popup = nullptr;
    int swaps = 0;
    bq::test::PlatformRecorder platform;
};

TEST_F(SignInPopup, TypedValuesAreCheckedWithOneMessageEach) {
    struct Case {
        const char* check;
        std::string text;
        const char* message;  // null: passes
    };
    // The rows sit on both sides of each limit: 20 letters pass and 21 fail, while "ab" is one
    // short of 3. "kim\xC3\xA9" is 5 bytes long, within the length range, so it can only be
    // refused for its characters. "a b!" passes as a referral id although a login name with a
    // space is refused, because only the length matters there. An empty referral or e-mail passes,
    // as both are optional.
    const std::vector<Case> cases = {
        {"id", "Kim9", nullptr},
        {"id", "ab", "Login name length from 3 to 20 characters."},
        {"id", std::string(21, 'a'), "Login name length from 3 to 20 characters."},
        {"id", std::string(20, 'a'), nullptr},
        {"id", "", "Fill in Login name"},
        {"id", "a b", "Login name cannot contains special characters."},
        {"id", "a_", "Login name cannot contains special characters."},  // before its length
        {"id", "kim\xC3\xA9", "Login name cannot contains special characters."},
        {"pass", "ab", "min Password length is 3 characters."},
        {"pass", "", "Fill in Password"},
        {"pass", std::string(50, '#'), nullptr},
        {"ref", "", nullptr},
        {"ref", "ab", "Referral Id length from 3 to 20 characters."},
        {"ref", std::string(21, 'r'), "Referral Id length from 3 to 20 characters."},
        {"ref", "a b!", nullptr},
        {"email", "", nullptr},
        {"email", "not an address", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.check) + " '" + c.text + "'");
        // No frame runs between cases, so labels from earlier rows are still in the scene. Each
        // row is judged by growth: one more label for a refusal, none for a pass.
        size_t before = messages().size();
        // A check name other than "id", "pass" or "ref" falls through to checkEmail(), so a
        // misspelt name in the table would run the wrong check.
        bool passed = std::string(c.check) == "id"     ? popup->checkId(c.text, "Login name")
                      : std::string(c.check) == "pass" ? popup->checkPass(c.text, "Password")
                      : std::string(c.check) == "ref"  ? popup->checkRefId(c.text, "Referral Id")
                                                       : popup->checkEmail(c.text, "Email");
        EXPECT_EQ(passed, c.message == nullptr);
        std::vector<std::string> shown = messages();
        if (c.message) {
            ASSERT_EQ(shown.size(), before + 1);
            EXPECT_EQ(shown.back(), c.message);
        } else {
            EXPECT_EQ(shown.size(), before);
        }
    }
}

TEST_F(SignInPopup, InvalidEntrySendsNothingButIsRemembered) {
    // The single reply is meant for the sentinel request further down; the refused entry must not
    // use it up.
    LocalHttpServer server({jsonReply(R"({"success":true})")});
    useServer(server);
    popup->Show();
    type("k m", "secret-1");
    press("itemok");
    EXPECT_EQ(messages().back(), "Login name cannot contains special characters.");
    // Both values are stored although the name was refused, each in its own place: the name in the
    // settings, the password through AccountCredentials.
    EXPECT_EQ(engine::Settings::getInstance()->getStringForKey("username"), "k m");
    EXPECT_EQ(AccountCredentials::password(), "secret-1");
    // That nothing was sent cannot be waited for directly. A request of our own is sent last, and
    // once its answer is in, the first request the server saw must be that one. Had the popup sent
    // anything on "itemok", it would be at index 0 instead.
    bool sentinel = false;
    VemloxSDK::WWW::CREATE(server.url("/sentinel"), VemloxSDK::WWWForm(), [&](VemloxSDK::WWW*) { sentinel = true; });
    ASSERT_TRUE(stepUntil([&] { return sentinel; }));
    EXPECT_EQ(bq::test::seen(server.requests()[0]).path, "/sentinel");
}

TEST_F(SignInPopup, RegistrationSignsInDownloadsAndCloses) {
    levels->playLevel(6);  // progress played before there was an account
    // The replies stand in the order of the five requests checked below: register, sign in,
    // download, exchange look-up, upload. A change to that order in the game needs the same change
    // here.
    LocalHttpServer server({
        jsonReply(R"({"success":true,"session":"S-reg"})"),
        jsonReply(R"({"success":true,"session":"S-77","profile":{"account":"kim9"}})"),
        jsonReply(R"({"success":true,"data":""})"),
        jsonReply(R"({"success":true,"exchanges":[]})"),
        jsonReply(R"({"success":true})"),  // the device's progress becomes the account's
    });
    useServer(server);
    // A pending OAuth object is planted so that the check after "itemok" can see the registration
    // drop it; without it the pointer could have been null all along.
    sdk->setRequireOAuthData(new VemloxSDK::OAuthDataObject(VemloxSDK::kSocialFacebook, "stale"));
    popup->Show();
    stepFor(0.5f);
    press("itemreg");
    EXPECT_FALSE(popup->getSignInMode());
    EXPECT_TRUE(popup->getRegisterGroup()->isVisible());
    type("Kim9", "Pass-Word");
    popup->getEmailBox()->setText("Kim@Example.TEST");
    popup->getReferralBox()->setText("FRIEND1");
    press("itemok");
    EXPECT_EQ(sdk->getRequireOAuthData(), nullptr) << "a registration never binds pending OAuth";

    // The count reaches five as soon as the server has the last request, which says nothing about
    // the dialog. Its closing is therefore waited for separately.
    ASSERT_TRUE(stepUntil([&] { return server.requests().size() == 5; }));
    ASSERT_TRUE(stepUntil([&] { return !popup->isShow(); })) << "closes after the download";
    auto seen = requestsOf(server);
    const std::string id = VemloxSDK::VemloxSdk::gameId().toString();
    EXPECT_EQ(seen[0].path, "/dev/api/1/account/register");
    // The vectors are compared whole, so the order of the fields matters as well as their values.
    // Name, password and e-mail go out in lower case ("Pass-Word" as "pass-word"), while the
    // nickname keeps the typed "Kim9" and the referral code stays "FRIEND1".
    EXPECT_EQ(seen[0].fields, (std::vector<FormField>{{"username", "kim9"}, {"password", "pass-word"}, {"game_id", id},
                                                      {"gender", "other"}, {"email", "kim@example.test"},
                                                      {"nickname", "Kim9"}, {"referral_code", "FRIEND1"}}));
    EXPECT_EQ(seen[1].path, "/dev/api/1/account/login-password");
    EXPECT_EQ(seen[2].path, "/dev/api/1/game/get-progress");
    // The session comes from the sign-in reply, not from the registration reply, which gave
    // "S-reg".
    EXPECT_EQ(seen[2].fields[0], (FormField{"session", "S-77"}));
    EXPECT_EQ(seen[3].path, "/dev/api/1/transaction/get-unfulfilled-exchanges");
    EXPECT_EQ(seen[4].path, "/dev/api/1/game/save-progress");

    EXPECT_TRUE(GameManager::getInstance()->isSignedIn);
    // Registration and the sign-in after it announce the change once between them, not once each.
    EXPECT_EQ(swaps, 1);
    // The download's data is empty, so level 6 from before the account stays and is what the fifth
    // request sends up.
    EXPECT_EQ(levels->getSaveData().playableid, 6) << "the player's own progress is kept";
    std::vector<std::string> shown = messages();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Welcome Kim9"), shown.end());
    // The secrets are in the protected store only.
    EXPECT_EQ(AccountCredentials::sessionId(), "S-77");
    // Kept as typed, although the requests carried it in lower case.
    EXPECT_EQ(AccountCredentials::password(), "Pass-Word");
    engine::Settings* settings = engine::Settings::getInstance();
    // "none" is the fallback for a missing key, so this shows that the key is absent and not
    // merely empty.
    EXPECT_EQ(settings->getStringForKey("password", "none"), "none");
    // The key has three s's in a row and must match the game's spelling. Any other spelling would
    // read a key that nobody writes and give "none" whatever the game did.
    EXPECT_EQ(settings->getStringForKey("sesssionid", "none"), "none");
    EXPECT_EQ(settings->getStringForKey("username"), "Kim9");
    std::vector<bq::test::AnalyticsEvent> expected = {
        {"UX_VemloxPartner", "PopupSigninShow", "Popup-Show", 1}, {"UX_VemloxPartner", "GoRegister", "btnRegister", 1},
        {"UX_VemloxPartner", "Register-Success", "RegisterSuccess", 1},
        {"UX_VemloxPartner", "SignIn-Success", "SignInSuccess", 1}};
    // The whole list is compared, so an extra event, a missing one or a changed order fails.
    // Registering produces both success events, since the sign-in follows by itself.
    EXPECT_EQ(platform.events, expected);

    // Signed in now: OK in sign-in mode sends nothing.
    popup->Show();
    press("itemok");
    step(5);
    EXPECT_EQ(server.requests().size(), 5u);
}

TEST_F(SignInPopup, RefusedSignInShowsTheServicesMessageAndStaysOpen) {
    LocalHttpServer server({jsonReply(R"({"success":false,"message":"Wrong user name or password","error_code":"INVALID_USN_PWD"})")});
    useServer(server);
    popup->Show();
    type("kim9", "wrong");
    press("itemok");
    // This relies on the scene having no label of its own at the start; the first one to appear is
    // the service's answer.
    ASSERT_TRUE(stepUntil([&] { return !messages().empty(); }));
    EXPECT_EQ(messages().back(), "Wrong user name or password");
    EXPECT_TRUE(popup->isShow());
    EXPECT_FALSE(GameManager::getInstance()->isSignedIn);
    // A refusal posts no notification, so observers are not told of a change that did not happen.
    EXPECT_EQ(swaps, 0);
    EXPECT_EQ(AccountCredentials::sessionId(), "");
}

TEST_F(SignInPopup, AnUnreachableServiceIsSaidSoAndTheDialogStaysOpen) {
    VemloxSDK::AccountEndpoint endpoint = VemloxSDK::accountEndpoint();
    // Both addresses are replaced, so the result does not depend on which of the two the SDK
    // picks.
    endpoint.liveBaseUrl = endpoint.devBaseUrl = refusedUrl();
    endpoint.offline = false;
    VemloxSDK::setAccountEndpoint(endpoint);
    popup->Show();
    type("kim9", "secret");
    press("itemok");
    ASSERT_TRUE(stepUntil([&] { return !messages().empty(); }));
    EXPECT_EQ(messages().back(), "Cannot reach the account service. Please try again later.");
    EXPECT_TRUE(popup->isShow());
    EXPECT_FALSE(GameManager::getInstance()->isSignedIn);
}

TEST_F(SignInPopup, SwitchingModesClearsWhatWasTypedAndRefillsTheAccount) {
    engine::Settings::getInstance()->setStringForKey("username", "Kim9");
    AccountCredentials::setPassword("pw-kept");
    popup->Show();
    EXPECT_TRUE(popup->getSignInMode());
    EXPECT_FALSE(popup->getRegisterGroup()->isVisible());
    EXPECT_EQ(popup->getUserBox()->getText(), "Kim9");
    EXPECT_EQ(popup->getPasswordBox()->getText(), "pw-kept");
    // getText() returns the real password even when it is masked, so the mask has to be checked on
    // the displayed text.
    EXPECT_EQ(popup->getPasswordBox()->getDisplayedText().find("pw-kept"), std::string::npos) << "masked";
    EXPECT_EQ(popup->getUserBox()->getPlaceHolder(), "Require");
    EXPECT_EQ(popup->getEmailBox()->getPlaceHolder(), "Optional");

    press("itemsignin");  // its own mode: nothing happens
    EXPECT_EQ(popup->getUserBox()->getText(), "Kim9");
    press("itemreg");
    EXPECT_EQ(popup->getUserBox()->getText(), "");
    EXPECT_EQ(popup->getPasswordBox()->getText(), "");
    // Pressing the button of the mode already shown must change nothing. The typed e-mail survives
    // the second "itemreg" and is cleared only by the real switch back.
    popup->getEmailBox()->setText("typed");
    press("itemreg");
    EXPECT_EQ(popup->getEmailBox()->getText(), "typed");
    press("itemsignin");
    EXPECT_EQ(popup->getEmailBox()->getText(), "");
    // The switch back refills the account from the stored values. The boxes were emptied on
    // entering register mode, so the text cannot be left over from before.
    EXPECT_EQ(popup->getUserBox()->getText(), "Kim9");
    EXPECT_EQ(popup->getPasswordBox()->getText(), "pw-kept");

    press("itemcancel");
    // Closing takes some frames, so it is waited for rather than checked at once.
    EXPECT_TRUE(stepUntil([&] { return !popup->isShow(); }));
}

TEST_F(SignInPopup, PlainSecretsOfAnEarlierVersionMoveToTheProtectedStore) {
    engine::Settings* settings = engine::Settings::getInstance();
    settings->setStringForKey("password", "old-plain-pw");
    settings->setStringForKey("sesssionid", "S-old-plain");
    settings->setStringForKey("username", "kim9");
    // These two reads do the move: each finds the plain value, hands it back and takes it out of
    // the settings. They must come before the "none" checks below.
    EXPECT_EQ(AccountCredentials::sessionId(), "S-old-plain");
    EXPECT_EQ(AccountCredentials::password(), "old-plain-pw");
    EXPECT_EQ(settings->getStringForKey("password", "none"), "none");
    EXPECT_EQ(settings->getStringForKey("sesssionid", "none"), "none");
    // Reading the settings again from storage shows that the removal was written out and did not
    // just happen in memory.
    settings->reload();  // as the next launch reads it
    EXPECT_EQ(settings->getStringForKey("password", "none"), "none");
    EXPECT_EQ(settings->getStringForKey("username"), "kim9");
    // The whole data directory is searched, subdirectories included, so neither the settings nor
    // another file there may hold the secrets as readable text.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir)) {
        std::string bytes = fileBytes(entry.path());
        EXPECT_EQ(bytes.find("old-plain-pw"), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find("S-old-plain"), std::string::npos) << entry.path();
    }
    // A newer protected value is kept over an old plain one.
    AccountCredentials::setSessionId("S-new");
    // The plain value is written after the protected one, yet the protected one wins. The read
    // also deletes the plain copy, so it cannot come back later.
    settings->setStringForKey("sesssionid", "S-older");
    EXPECT_EQ(AccountCredentials::sessionId(), "S-new");
    EXPECT_EQ(settings->getStringForKey("sesssionid", "none"), "none");
}

// Both modes drawn by SDL's software renderer: the register rows appear only in register mode.
// With BQ_POPUP_SHOTS set to a directory, each is also written there as a PNG.
TEST_F(SignInPopup, RegisterRowsAreDrawnOnlyInRegisterMode) {
    engine::Settings::getInstance()->setStringForKey("username", "Kim9");
    AccountCredentials::setPassword("secret");
    popup->Show();
    // Any movement started by Show() gets a second to finish, so that it is not mistaken for a
    // difference between the two modes.
    stepFor(1);
    // Uses EXPECT_TRUE because a fatal assertion can only stand in a function returning void, and
    // this lambda returns the pixels.
    auto draw = [&](const char* shot) {
        DrawnFrame frame;
        EXPECT_TRUE(frame.draw([this] { step(); }, "BQ_POPUP_SHOTS", shot));
        return frame.pixels;
    };
    std::vector<uint8_t> signIn = draw("signin_mode");
    press("itemreg");
    std::vector<uint8_t> registering = draw("register_mode");
    // Fatal, because rowDiffers() uses one offset to index both pictures.
    ASSERT_EQ(signIn.size(), registering.size());
    // The e-mail box's row (design y = centre - 360, 180 design points high) changes, the
    // user box's row does not (apart from the text it held).
    engine::Vec2 centre = popup->getBackground()->getPosition();
    // Counts the colour bytes that differ along one row. Design points are halved to pixels, and y
    // is flipped because design y grows upwards while picture rows run downwards: design y 664
    // gives 1023 - 332 = row 691. A pixel takes 4 bytes, of which the first 3 are compared. A row
    // can thus give at most 768 * 3 = 2304, and more than 100 means at least 34 changed pixels.
    auto rowDiffers = [&](float designY) {
        int y = 1024 - 1 - static_cast<int>(designY / 2);
        size_t changed = 0;
        for (int x = 0; x < 768; ++x) {
            size_t at = (static_cast<size_t>(y) * 768 + static_cast<size_t>(x)) * 4;
            for (int c = 0; c < 3; ++c) changed += signIn[at + c] != registering[at + c];
        }
        return changed;
    };
    EXPECT_GT(rowDiffers(centre.y - 360), 100u) << "the e-mail box appears";
    EXPECT_GT(rowDiffers(centre.y + 60), 100u) << "the referral label appears";
}

}  // namespace
