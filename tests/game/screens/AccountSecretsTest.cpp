// [Game][SignIn] a password and a session id never leave the protected store: not in the engine's
// log, the analytics lines, the on-screen messages, any file of the data directory or what the
// process writes to its output, through a refused sign-in, a registration, a sign-in, the download
// and the upload of progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AccountCredentials.h"
#include "AccountProgressCloud.h"
#include "DesktopPlatform.h"
#include "GameManager.h"
#include "Lib/TextBoxEx.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "game/sdk/SdkFixture.h"
#include "screens/PopSignIn.h"
#include "support/GameplayFixture.h"

using bq::test::jsonReply;
using bq::test::LocalHttpServer;

namespace {

// Plays a whole account session against a local server with scripted replies, gathers everything
// the process gives out on the way, and searches it for the password and the session id. The
// fixture redirects the engine's log and the platform's lines into strings, while the test
// captures the standard streams and afterwards walks the data directory. The searches run only
// once no request is in flight, so that late output is included. Checks that the secrets were
// really sent and stored keep the searches from passing for want of anything to find.
const std::string kPassword = "Zq7-Wombat-Secret";
const std::string kSession = "S-5e55-10n-1d-4242";

class AccountSecrets : public bq::test::SdkFixtureOn<bq::test::GameplayFixture> {
protected:
    // The base comes first, as the data directory, the scene and the level manager used below
    // belong to it.
    void SetUp() override {
        SdkFixtureOn::SetUp();
        bq::desktop::DesktopPlatform::Options options;
        options.dataDir = dataDir;
        options.log = [this](const std::string& line) { said += line + "\n"; };
        bq::desktop::installDesktopPlatform(options);
        previousSink = engine::setLogSink([this](engine::LogLevel, const std::string& line) { logged += line + "\n"; });
        // At the most talkative level the debug lines are searched as well.
        engine::setLogLevel(engine::LogLevel::Debug);
        levels->setProgressCloud(AccountProgressCloud::shared());
        popup = PopSignIn::create();
        scene->addChild(popup);
    }
    void TearDown() override {
        // The sink writes into a member of this fixture, so the previous one has to be back before
        // the object goes away.
        engine::setLogLevel(engine::LogLevel::Info);
        engine::setLogSink(previousSink);
        SdkFixtureOn::TearDown();
        bq::desktop::uninstallDesktopPlatform();
    }
    // Calls the popup's handler directly with the named item; no touch is simulated.
    void press(const char* name) { popup->onSelected(popup->getMenu()->getChildByName(name)); }
    std::string messages() const {
        std::string shown;
        for (engine::Node* child : scene->getChildren()) {
            // Collects the labels that are direct children of the scene, one text per line.
            if (auto* label = dynamic_cast<engine::Label*>(child)) shown += label->getString() + "\n";
        }
        return shown;
    }
    // Every spelling of the secrets that could escape: as typed, lower-cased, form-encoded.
    static std::vector<std::string> secretForms() {
        return {kPassword, VemloxSDK::toLowerAscii(kPassword), VemloxSDK::WWWForm::encode(kPassword), kSession};
    }
    static void expectFree(const std::string& where, const std::string& text) {
        for (const std::string& secret : secretForms()) {
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " found in " << where;
        }
    }

    PopSignIn* popup = nullptr;
    std::string logged;
    std::string said;
    engine::LogSink previousSink;
};

TEST_F(AccountSecrets, NeitherPasswordNorSessionAppearsAnywhereButTheProtectedStore) {
    // The replies follow the order of the requests: the refused sign-in, the registration, the
    // sign-in, three for the exchange of progress, and one for the later save. Registration and
    // sign-in return different session ids, so the check of the store can tell which one was kept.
    LocalHttpServer server({
        jsonReply(R"({"success":false,"message":"Wrong user name or password","error_code":"INVALID_USN_PWD"})"),
        jsonReply(R"({"success":true,"session":"S-first"})"),
        jsonReply(R"({"success":true,"session":")" + kSession + R"("})"),
        jsonReply(R"({"success":true,"data":""})"),
        jsonReply(R"({"success":true,"exchanges":[]})"),
        jsonReply(R"({"success":true})"),
        jsonReply(R"({"success":true})"),
    });
    useServer(server);
    // Capturing starts before the first secret is typed.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();

    popup->Show();
    popup->getUserBox()->setText("kim9");
    popup->getPasswordBox()->setText(kPassword);
    press("itemok");  // refused: no such account yet
    ASSERT_TRUE(stepUntil([&] { return server.requests().size() == 1; }));
    press("itemreg");
    popup->getUserBox()->setText("kim9");
    popup->getPasswordBox()->setText(kPassword);
    press("itemok");  // registration, then the sign-in, the download and the upload
    ASSERT_TRUE(stepUntil([&] { return server.requests().size() == 6; }));
    // The request count shows only that the requests arrived. This waits until the game has also
    // acted on the replies.
    ASSERT_TRUE(stepUntil([&] { return GameManager::getInstance()->isSignedIn && !popup->isShow(); }));
    levels->addCoin(10);  // a save while signed in uploads
    ASSERT_TRUE(stepUntil([&] { return server.requests().size() == 7; }));
    // The last reply may still be under way when the server has counted its request, and handling
    // it could write more lines.
    ASSERT_TRUE(stepUntil([] { return VemloxSDK::WWW::getRequestsInFlight() == 0; }));

    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    // The secrets did travel, so the searches below look for the right texts.
    ASSERT_NE(server.requests()[1].find(VemloxSDK::WWWForm::encode(VemloxSDK::toLowerAscii(kPassword))), std::string::npos);
    // The password is sent in lower case but stored as typed.
    EXPECT_EQ(AccountCredentials::password(), kPassword);
    // The id from the sign-in must have replaced "S-first" from the registration.
    EXPECT_EQ(AccountCredentials::sessionId(), kSession);

    expectFree("standard output", out);
    expectFree("standard error", err);
    expectFree("the engine's log", logged);
    expectFree("the platform's lines", said);
    expectFree("the messages on screen", messages());
    int files = 0;
    bool analytics = false;
    // The credentials file lies in this directory too, so the secrets may not stand there in any
    // of the searched spellings either.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        analytics = analytics || entry.path().filename() == "analytics.jsonl";
        std::ifstream in(entry.path(), std::ios::binary);
        expectFree(entry.path().string(), {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }
    // An analytics file that was never written would make its search meaningless; the file count
    // below guards the other files in the same way.
    EXPECT_TRUE(analytics) << "the analytics lines were written and searched";
    EXPECT_GE(files, 4) << "save, settings, credentials and analytics";
}

}  // namespace
