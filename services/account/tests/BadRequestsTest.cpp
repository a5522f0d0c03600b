// [Service][Requests] faulty requests get a clear refusal in the usual envelope, and the
// service keeps answering afterwards; every connection carries one request.
#include "ServiceClient.h"

namespace bq::account::test {

namespace {

void expectRefusal(const Answer& answer, long status, const std::string& words) {
    EXPECT_EQ(answer.transportError, "");
    EXPECT_EQ(answer.status, status) << answer.body;
    ASSERT_TRUE(answer.json.IsObject()) << "not JSON: " << answer.body;
    EXPECT_TRUE(answer.json["success"].IsFalse());
    EXPECT_EQ(answer.errorCode(), "BAD_REQUEST");
    EXPECT_NE(answer.message().find(words), std::string::npos) << answer.message();
}

TEST_F(ServiceTest, MissingFieldsAreNamedInTheRefusal) {
    std::string session = registerUser("kim");
    struct Case {
        const char* action;
        Fields fields;
        const char* missing;
    };
    const Case cases[] = {
        {"account/register", {{"password", "secret"}, {"game_id", kGame}}, "username"},
        {"account/register", {{"username", "lee"}, {"game_id", kGame}}, "password"},
        {"account/login-password", {{"username", "kim"}, {"password", "secret"}}, "game_id"},
        {"account/login-oauth", {{"service", "facebook"}, {"game_id", kGame}}, "token"},
        {"account/profile", {{"game_id", kGame}}, "session"},
        {"game/save-progress", {{"session", session}, {"game_id", kGame}}, "data"},
        {"game/update-game-stats", {{"session", session}, {"game_id", kGame}}, "stats"},
        {"transaction/fulfill-exchange", {{"session", session}, {"game_id", kGame}}, "transaction_id"},
        {"transaction/update-external-exchange", {{"session", session}, {"game_id", kGame}, {"transaction_id", "t"}},
         "exchange_option_identifier"},
        {"account/connect-oauth", {{"session", session}, {"game_id", kGame}}, "service"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " without " + c.missing);
        expectRefusal(client->post(c.action, c.fields), 400, std::string("\"") + c.missing + "\"");
    }
    // Nothing was registered by the faulty registration.
    EXPECT_EQ(signIn("lee", "secret").errorCode(), "INVALID_USN_PWD");
}

TEST_F(ServiceTest, BrokenEncodingsAreRefusedWithoutReachingTheAction) {
    const std::string good = "password=secret&game_id=" + std::string(kGame);
    struct Case {
        std::string body;
        const char* words;
    };
    const Case cases[] = {
        {"username=ki%&" + good, "percent-encoding"},
        {"username=ki%4&" + good, "percent-encoding"},
        {"username=ki%zz&" + good, "percent-encoding"},
        {"username=%&" + good, "percent-encoding"},
        {"user%G0name=kim&" + good, "percent-encoding"},
        {"username=k%FFm&" + good, "UTF-8"},
        {"username=k%C3&" + good, "UTF-8"},
        {"username=%C0%AF&" + good, "UTF-8"},     // an overlong '/'
        {"username=%ED%A0%80&" + good, "UTF-8"},  // a surrogate
        {"username=k%00m&" + good, "NUL"},
        {"username=kim&username=lee&" + good, "twice"},
        {"=kim&" + good, "without a name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        expectRefusal(client->raw("account/register", c.body), 400, c.words);
    }
    // Empty pieces carry nothing and are no fault; '+' is a space.
    Answer fine = client->raw("account/register", "username=kim&&" + good + "&gender=other&nickname=Kim+B&");
    ASSERT_TRUE(fine.succeeded()) << fine.body;
    EXPECT_STREQ(fine.json["profile"]["nickname"].GetString(), "Kim B");
}

TEST_F(ServiceTest, OversizedBodiesAndWrongRequestsAreRefused) {
    ServiceSettings settings = testing::quickSettings();
    settings.maxBodyBytes = 64 * 1024;
    start(settings);
    std::string session = registerUser("kim");

    std::string big = encodeForm({{"session", session}, {"game_id", kGame}, {"data", std::string(70 * 1024, 'x')}});
    Answer tooLarge = client->raw("game/save-progress", big);
    expectRefusal(tooLarge, 413, "too large");
    client = std::make_unique<ServiceClient>(server->baseUrl(), server->caFile());
    // Just under the limit is fine.
    std::string fits = encodeForm({{"session", session}, {"game_id", kGame}, {"data", std::string(60 * 1024, 'y')}});
    Answer stored = client->raw("game/save-progress", fits);
    EXPECT_TRUE(stored.succeeded()) << stored.status << " " << stored.body.substr(0, 200);

    expectRefusal(client->post("account/no-such-action", {{"game_id", kGame}}), 404, "no action");
    expectRefusal(client->post("account/%FF%FE", {{"game_id", kGame}}), 404, "no such action"); // UTF-8 all the same
    expectRefusal(client->raw("account/profile", "", "application/x-www-form-urlencoded", true), 404, "POST");
    expectRefusal(client->raw("account/profile", "{\"session\":1}", "application/json"), 415, "x-www-form-urlencoded");
    expectRefusal(client->raw("account/profile", ""), 400, "\"game_id\"");

    // A body of tens of thousands of tiny fields is refused as a whole (no action takes more than
    // a handful), and costs the service no more than reading it.
    std::string manyFields = encodeForm({{"session", session}, {"game_id", kGame}});
    for (int i = 0; manyFields.size() < 60 * 1024; ++i) manyFields += "&f" + std::to_string(i) + "=";
    expectRefusal(client->raw("game/get-progress", manyFields), 400, "fields");

    // The service is still there and still knows the account.
    Answer after = call("game/get-progress", session, {{"send_data", "true"}});
    ASSERT_TRUE(after.succeeded()) << after.body.substr(0, 200);
    EXPECT_TRUE(after.text("data") == std::string(60 * 1024, 'y')) << "the stored document came back changed";
}

TEST_F(ServiceTest, NoConnectionIsLeftIdleForARequestToMeetItsClosing) {
    // A client that reuses a kept-alive connection just as the server drops it for idleness
    // loses that request; the service closes every connection after its reply instead.
    std::string session = registerUser("kim");
    for (int i = 0; i < 3; ++i) {
        Answer answer = call("game/get-progress", session, {{"send_data", "true"}});
        ASSERT_TRUE(answer.succeeded()) << answer.transportError << answer.body;
        EXPECT_EQ(answer.newConnections, 1) << "request " << i << " went over a kept connection";
    }
}

} // namespace

} // namespace bq::account::test
