// [Game][Cloud] the progress on the account service: upload after a save, download and merge,
// coin packages fetched, fulfilled and granted. The peer is a canned server on the loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountProgressCloud.h"
#include "GameManager.h"
#include "LevelManager.h"
#include "engine/Label.h"
#include "engine/Settings.h"
#include "support/RulesFixture.h"
#include "game/sdk/SdkFixture.h"
#include "support/PlatformRecorder.h"

using bq::test::jsonReply;
using bq::test::LocalHttpServer;

namespace {

// Builds one element of the "exchanges" list. The arguments are pasted in without escaping, so
// they must hold no quotes or backslashes. is_free is a real boolean because the list reader
// ignores text there.
std::string exchangeEntry(const char* id, const char* product) {
    return std::string(R"({"transaction_id":")") + id +
           R"(","exchange_option_type":"Package","exchange_option_identifier":")" + product +
           R"(","kuvret_value":0,"quantity":1,"is_free":false})";
}

// Builds the reply to one fulfil request, naming the same transaction and product as the list
// entry it answers.
std::string fulfilled(const char* id, const char* product) {
    return jsonReply(std::string(R"({"success":true,"exchange":{"transaction_id":")") + id +
                     R"(","exchange_option_identifier":")" + product + R"("}})");
}

const char* const kPackage2 = "com.tarnwix.bramblequox.packagecoin2";

// Joins the rules fixture with the SDK fixture and connects LevelManager to AccountProgressCloud.
// The tests can then act through LevelManager and check the requests, the save data and the
// messages on the scene.
class ProgressCloud : public bq::test::SdkFixtureOn<bq::test::RulesFixture> {
protected:
    // The base SetUp has to run first: it creates the SDK instance that setSession uses at the
    // end.
    void SetUp() override {
        SdkFixtureOn::SetUp();
        levels = LevelManager::getInstance();
        levels->loadMaps();
        levels->loadDataUser();
        useResources(BQ_RESOURCES_DIR);  // the font of the messages
        levels->setProgressCloud(AccountProgressCloud::shared());
        // Being signed in and having a session are two separate conditions. Later tests clear only
        // this flag to stop the uploads, while the SDK checks the session itself.
        GameManager::getInstance()->isSignedIn = true;
        sdk->setSession("S-1");
    }

    // Collects the texts of the labels that are direct children of the scene, in child order. A
    // label nested deeper would not be found.
    std::vector<std::string> messages() const {
        std::vector<std::string> shown;
        for (engine::Node* child : scene->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child)) shown.push_back(label->getString());
        }
        return shown;
    }

    LevelManager* levels = nullptr;
    bq::test::PlatformRecorder platform;
};

// Follows the whole chain: fetch the list, fulfil its three entries, grant the two that belong to
// this game, and upload after each grant. The third product is fulfilled as well but brings no
// coins, message, event or upload.
TEST_F(ProgressCloud, TwoPackagesAreGrantedInTwoStepsWithTwoMessages) {
    LocalHttpServer server({
        jsonReply(R"({"success":true,"exchanges":[)" + exchangeEntry("T-1", kPackage2) + "," +
                  exchangeEntry("T-2", kPackage2) + "," + exchangeEntry("T-3", "com.other.game.gems") + "]}"),
        fulfilled("T-1", kPackage2),
        fulfilled("T-2", kPackage2),
        fulfilled("T-3", "com.other.game.gems"),
        jsonReply(R"({"success":true})"),  // the uploads after each grant
        jsonReply(R"({"success":true})"),
    });
    useServer(server);
    // The coins are compared with this starting amount, so the test does not depend on what a
    // fresh save holds.
    int coins = levels->getSaveData().currcoin;
    levels->checkFulFillExchange();
    // One list request, three fulfil requests and two uploads make six.
    ASSERT_TRUE(stepUntil([&] { return server.requests().size() == 6; }));
    // Two packages of 2200 coins give 4400.
    ASSERT_TRUE(stepUntil([&] { return levels->getSaveData().currcoin == coins + 4400; }));

    auto seen = requestsOf(server);
    EXPECT_EQ(seen[0].path, "/dev/api/1/transaction/get-unfulfilled-exchanges");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(seen[i].path, "/dev/api/1/transaction/fulfill-exchange");
        // The transaction id is the last field of a fulfil request, so this also proves that the
        // entries are fulfilled in list order.
        EXPECT_EQ(seen[i].fields.back().second, "T-" + std::to_string(i));
    }
    EXPECT_EQ(seen[4].path, "/dev/api/1/game/save-progress");
    EXPECT_EQ(messages(), (std::vector<std::string>{"You've earn 2200 gold", "You've earn 2200 gold"}));
    // The event names the product by the part after its last dot.
    bq::test::AnalyticsEvent grant{"UX_VemloxPartner", "ExhangeSuccess: packagecoin2", "packagecoin2", 1};
    EXPECT_EQ(platform.events, (std::vector<bq::test::AnalyticsEvent>{grant, grant}));
    EXPECT_EQ(platform.flurry, (std::vector<std::string>{grant.action, grant.action}));
    // Granted coins are on disk at once.
    EXPECT_EQ(bq::test::intAt(readSaveFile(), 4), coins + 4400);
}

// Goes through both steps, from product text to package number and from number to coins. An
// unknown number, a missing number and an empty text must all end at 0 coins.
TEST_F(ProgressCloud, EveryPackageHasItsCoins) {
    struct Case {
        const char* product;
        int coins;
    } cases[] = {
        {"com.tarnwix.bramblequox.packagecoin1", 500},  {"com.tarnwix.bramblequox.packagecoin2", 2200},
        {"com.tarnwix.bramblequox.packagecoin3", 4500}, {"com.tarnwix.bramblequox.packagecoin4", 11000},
        {"com.tarnwix.bramblequox.packagecoin5", 0},    {"com.tarnwix.bramblequox.packagecoin", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        EXPECT_EQ(AccountProgressCloud::packageCoins(AccountProgressCloud::packageNumber(c.product)), c.coins);
    }
}

// Tries a refusal at both stages: first the list itself, then the fulfilment of a listed entry.
TEST_F(ProgressCloud, RefusalsShowTheServicesMessageAndGrantNothing) {
    LocalHttpServer server({
        jsonReply(R"({"success":false,"message":"Session expired","error_code":"INVALID_SESSION"})"),
        jsonReply(R"({"success":true,"exchanges":[)" + exchangeEntry("T-1", kPackage2) + "]}"),
        jsonReply(R"({"success":false,"message":"Transaction already processed","error_code":"TRANSACTION_ALREADY_PROCESSED"})"),
    });
    useServer(server);
    int coins = levels->getSaveData().currcoin;
    levels->checkFulFillExchange();
    ASSERT_TRUE(stepUntil([&] { return messages().size() == 1; }));
    EXPECT_EQ(messages()[0], "Session expired");
    levels->checkFulFillExchange();
    // The first message is still on the scene, so the second one brings the count to two.
    ASSERT_TRUE(stepUntil([&] { return messages().size() == 2; }));
    EXPECT_EQ(messages()[1], "Transaction already processed");
    // A transaction that was already processed must not pay again. The coins stay as they were and
    // no analytics event is recorded.
    EXPECT_EQ(levels->getSaveData().currcoin, coins);
    EXPECT_TRUE(platform.events.empty());
}

// Adding coins saves the game, and the save triggers the upload. The test covers an accepted
// upload, a refused one and a save made while signed out.
TEST_F(ProgressCloud, SaveUploadsTheSameDocumentAsDataAndMeta) {
    LocalHttpServer server({jsonReply(R"({"success":true})"),
                            jsonReply(R"({"success":false,"message":"Progress too large"})")});
    useServer(server);
    levels->addCoin(5);
    ASSERT_TRUE(stepUntil([&] { return server.requests().size() == 1; }));
    bq::test::SeenRequest upload = bq::test::seen(server.requests()[0]);
    EXPECT_EQ(upload.path, "/dev/api/1/game/save-progress");
    // An assertion, because the lines below pick the data and meta fields by position.
    ASSERT_EQ(names(upload), (std::vector<std::string>{"session", "game_id", "data", "meta"}));
    EXPECT_EQ(upload.fields[2].second, upload.fields[3].second);
    strSaveData sent;
    // Reads the uploaded text with the game's own save reader and compares the record with the one
    // in memory, so the check does not hang on the layout of the text.
    ASSERT_TRUE(LevelManager::readSaveDocument(upload.fields[2].second, sent));
    bq::test::expectSameRecord(sent, levels->getSaveData());
    // Gives a message a few frames to appear before its absence is checked.
    step(5);
    EXPECT_TRUE(messages().empty()) << "a successful upload shows nothing";

    levels->addCoin(5);
    ASSERT_TRUE(stepUntil([&] { return messages().size() == 1; }));
    EXPECT_EQ(messages()[0], "Progress too large");

    // Signed out: nothing goes up.
    GameManager::getInstance()->isSignedIn = false;
    levels->addCoin(5);
    step(5);
    EXPECT_EQ(server.requests().size(), 2u);
}

// A refused download must leave the local progress alone; an accepted one replaces it with the
// account's values.
TEST_F(ProgressCloud, DownloadMergesTheAccountsProgressOrShowsWhyNot) {
    GameManager::getInstance()->isSignedIn = false;  // no upload of this save
    // Gives the save a known playableid of 3. If this save were uploaded, it would use up the
    // first canned reply.
    levels->playLevel(3);
    GameManager::getInstance()->isSignedIn = true;
    LocalHttpServer server({
        jsonReply(R"({"success":false,"message":"Session expired","error_code":"INVALID_SESSION"})"),
        jsonReply(R"({"success":true,"data":"<savedata><currcoin>4321</currcoin><isfresh>false</isfresh>)"
                  R"(<playableid>20</playableid><lastplay>18</lastplay></savedata>"})"),
    });
    useServer(server);
    levels->getProgressUserData();
    ASSERT_TRUE(stepUntil([&] { return messages().size() == 1; }));
    EXPECT_EQ(messages()[0], "Session expired");
    EXPECT_EQ(levels->getSaveData().playableid, 3);

    levels->getProgressUserData();
    // The account's 20 is ahead of the local 3, so its arrival shows that the merge has happened.
    ASSERT_TRUE(stepUntil([&] { return levels->getSaveData().playableid == 20; }));
    EXPECT_EQ(levels->getSaveData().currcoin, 4321);
    // The downloaded lastplay of 18 becomes the current map.
    EXPECT_EQ(levels->getCurrMapId(), 18);
    auto seen = requestsOf(server);
    EXPECT_EQ(seen[1].fields, (std::vector<bq::test::FormField>{
                                  {"session", "S-1"}, {"game_id", VemloxSDK::VemloxSdk::gameId().toString()},
                                  {"send_data", "true"}}));
}

}  // namespace
