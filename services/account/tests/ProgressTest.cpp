// [Service][Progress] the last upload per account and game, and the statistics.
#include "AccountStore.h"
#include "Database.h"
#include "ServiceClient.h"

namespace bq::account::test {

namespace {

TEST_F(ServiceTest, ProgressOfAnAccountThatNeverSavedIsEmptyButSuccessful) {
    std::string session = registerUser("kim");
    Answer answer = call("game/get-progress", session, {{"send_data", "true"}});
    ASSERT_TRUE(answer.succeeded()) << answer.body;
    // text() also returns an empty string for a missing or non-string member, so the type needs a
    // check of its own before the value is compared.
    ASSERT_TRUE(answer.json["data"].IsString()) << "the client reads text only";
    EXPECT_EQ(answer.text("data"), "");
}

TEST_F(ServiceTest, TheLastUploadIsWhatComesBack) {
    std::string kim = registerUser("kim");
    std::string lee = registerUser("lee");
    // A save document with everything that must survive the form: markup, &, =, +, %, new lines, UTF-8.
    const std::string document =
        "<?xml version=\"1.0\"?>\n<savedata><currcoin>1000</currcoin><note>a&amp;b=c+d 50% \xc3\xa9</note></savedata>";
    // The first upload differs in both fields, so a service that kept it, or replaced only one
    // field, would fail the comparisons below.
    ASSERT_TRUE(call("game/save-progress", kim, {{"data", "first"}, {"meta", "first"}}).succeeded());
    Answer saved = call("game/save-progress", kim, {{"data", document}, {"meta", document}});
    ASSERT_TRUE(saved.succeeded()) << saved.body;

    Answer answer = call("game/get-progress", kim, {{"send_data", "true"}});
    ASSERT_TRUE(answer.succeeded());
    ASSERT_TRUE(answer.json["data"].IsString());
    ASSERT_TRUE(answer.json["meta"].IsString());
    EXPECT_EQ(answer.text("data"), document);
    EXPECT_EQ(answer.text("meta"), document);
    // Another account sees only its own.
    EXPECT_EQ(call("game/get-progress", lee, {{"send_data", "true"}}).text("data"), "");

    // Without "meta" the upload stores an empty meta; "send_data" false leaves the data out.
    ASSERT_TRUE(call("game/save-progress", kim, {{"data", "third"}}).succeeded());
    Answer third = call("game/get-progress", kim, {{"send_data", "true"}});
    EXPECT_EQ(third.text("data"), "third");
    // The upload before this one had the whole document as its meta, so the empty text shows that
    // a missing field clears the old value instead of keeping it.
    EXPECT_EQ(third.text("meta"), "");
    ASSERT_TRUE(call("game/save-progress", kim, {{"data", "fourth"}, {"meta", "m4"}}).succeeded());
    // Data and meta are both stored at this point; the empty data comes from the request's flag,
    // while the meta is returned regardless.
    Answer metaOnly = call("game/get-progress", kim, {{"send_data", "false"}});
    EXPECT_EQ(metaOnly.text("data"), "");
    EXPECT_EQ(metaOnly.text("meta"), "m4");
}

TEST_F(ServiceTest, ProgressSurvivesARestartOfTheService) {
    std::string kim = registerUser("kim");
    ASSERT_TRUE(call("game/save-progress", kim, {{"data", "<savedata/>"}, {"meta", "m"}}).succeeded());
    // The old client goes first, so no kept connection reaches into the restart. The new one takes
    // the address and authority file that the server reports afterwards.
    client.reset();
    ASSERT_TRUE(server->restart()) << server->error();
    client = std::make_unique<ServiceClient>(server->baseUrl(), server->caFile());
    // The session is still valid, the progress still there.
    Answer answer = call("game/get-progress", kim, {{"send_data", "true"}});
    ASSERT_TRUE(answer.succeeded()) << answer.body;
    EXPECT_EQ(answer.text("data"), "<savedata/>");
}

TEST_F(ServiceTest, GameStatsAreStoredAsTheJsonTextSent) {
    std::string kim = registerUser("kim");
    const std::string stats = R"([{"title":"level","value":"12","public":"true"},{"title":"coins","value":"900","public":"false"}])";
    Answer answer = call("game/update-game-stats", kim, {{"stats", stats}});
    ASSERT_TRUE(answer.succeeded()) << answer.body;
    // What the store holds is the text as sent, per account and game.
    std::unique_ptr<Database> db = openDatabase(databaseLocation(server->dir(), server->database()), 1);
    // A second database handle looks past the service at the stored row itself, so the check does
    // not depend on any reply. The store works on this handle, which has to outlive it.
    AccountStore store(*db);
    const std::int64_t kimId = store.accountByName("kim")->id;
    EXPECT_EQ(store.stats(kimId, kGame).value_or("(none)"), stats);
    ASSERT_TRUE(call("game/update-game-stats", kim, {{"stats", "[]"}}).succeeded());
    EXPECT_EQ(store.stats(kimId, kGame).value_or("(none)"), "[]") << "the last upload replaces the one before";

    // The quote inside a"b is not escaped, so the string ends after a and the text is no longer
    // JSON.
    Answer notJson = call("game/update-game-stats", kim, {{"stats", R"([{"title":"a"b"}])"}});
    EXPECT_EQ(notJson.status, 400);
    EXPECT_EQ(notJson.errorCode(), "BAD_REQUEST");
    EXPECT_FALSE(notJson.message().empty());
    // The value from the last good upload must remain, so the check has to come before the write.
    EXPECT_EQ(store.stats(kimId, kGame).value_or("(none)"), "[]") << "a refused upload changes nothing";
}

} // namespace

} // namespace bq::account::test
