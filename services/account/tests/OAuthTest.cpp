// [Service][OAuth] only identities an operator registered count; providers are "none" and "facebook".
#include "ServiceClient.h"

namespace bq::account::test {

namespace {

// Checks who may sign in with a token from an outside provider. An operator registers an identity
// with bindOAuth, either for a named account or for nobody yet; login-oauth then looks the token
// up, and connect-oauth lets a signed-in player claim a free one. An identity belongs to one
// account at a time, and disconnecting it releases it for another. A token must therefore be
// registered before a player can use or connect it.
TEST_F(ServiceTest, OAuthSignInWorksOnlyForBoundIdentities) {
    registerUser("kim");
    std::string error;
    ASSERT_TRUE(server->admin().bindOAuth("facebook", "fb-token-kim", "kim", error)) << error;

    Answer signedIn = client->post("account/login-oauth", {{"service", "facebook"}, {"token", "fb-token-kim"}, {"game_id", kGame}});
    ASSERT_TRUE(signedIn.succeeded()) << signedIn.body;
    EXPECT_EQ(signedIn.text("session").size(), 64u);
    EXPECT_STREQ(signedIn.json["profile"]["account"].GetString(), "kim");
    // The session has to work for ordinary requests, just as one from a password sign-in does.
    EXPECT_TRUE(call("account/profile", signedIn.text("session")).succeeded());

    struct Case {
        const char* service;
        const char* token;
        const char* code;
    };
    // The provider is judged before the token: kim's registered token gives
    // NOT_SUPPORTED_OAUTH_PROVIDER under "twitter", but merely counts as unknown under "none",
    // which is a provider the service accepts.
    const Case refused[] = {
        {"facebook", "unheard-of", "NON_EXISTING_OAUTH"},
        {"facebook", "", "NON_EXISTING_OAUTH"},
        {"none", "fb-token-kim", "NON_EXISTING_OAUTH"}, // identities belong to one provider
        {"twitter", "fb-token-kim", "NOT_SUPPORTED_OAUTH_PROVIDER"},
        {"", "fb-token-kim", "NOT_SUPPORTED_OAUTH_PROVIDER"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.service) + "/" + c.token);
        Answer answer = client->post("account/login-oauth", {{"service", c.service}, {"token", c.token}, {"game_id", kGame}});
        EXPECT_FALSE(answer.succeeded());
        EXPECT_EQ(answer.errorCode(), c.code);
        EXPECT_FALSE(answer.json.HasMember("session"));
    }
}

TEST_F(ServiceTest, ConnectingDisconnectingAndCheckingIdentities) {
    std::string kim = registerUser("kim");
    std::string lee = registerUser("lee");
    std::string error;
    // The empty user name registers the identity without an owner, which leaves it free for the
    // first account that connects it.
    ASSERT_TRUE(server->admin().bindOAuth("facebook", "genuine-1", "", error)) << error;
    ASSERT_TRUE(server->admin().bindOAuth("facebook", "genuine-2", "", error)) << error;

    auto connect = [&](const std::string& session, const std::string& service, const std::string& token) {
        Fields fields = {{"service", service}};
        // An empty token is left out of the request, so this also covers a missing field. The
        // answer expected for it is NON_EXISTING_OAUTH and not the BAD_REQUEST that other missing
        // fields get.
        if (!token.empty()) fields.emplace_back("token", token);
        return call("account/connect-oauth", session, fields);
    };
    EXPECT_EQ(call("account/check-oauth-connection", kim, {{"service", "facebook"}}).errorCode(), "OAUTH_USER_NOT_CONNECTED");
    EXPECT_EQ(connect(kim, "facebook", "made-up").errorCode(), "NON_EXISTING_OAUTH") << "no verification: unregistered tokens never count";
    EXPECT_EQ(connect(kim, "facebook", "").errorCode(), "NON_EXISTING_OAUTH");
    EXPECT_EQ(connect(kim, "myspace", "genuine-1").errorCode(), "NOT_SUPPORTED_OAUTH_PROVIDER");
    ASSERT_TRUE(connect(kim, "facebook", "genuine-1").succeeded());
    // The codes tell two conflicts apart: OAUTH_ALREADY_CONNECTED when the account itself has an
    // identity of this provider, be it the same or another, and EXISTING_OAUTH when the identity
    // belongs to someone else.
    EXPECT_EQ(connect(kim, "facebook", "genuine-1").errorCode(), "OAUTH_ALREADY_CONNECTED");
    EXPECT_EQ(connect(kim, "facebook", "genuine-2").errorCode(), "OAUTH_ALREADY_CONNECTED") << "one identity per provider";
    EXPECT_EQ(connect(lee, "facebook", "genuine-1").errorCode(), "EXISTING_OAUTH");
    Answer check = call("account/check-oauth-connection", kim, {{"service", "facebook"}});
    ASSERT_TRUE(check.succeeded()) << check.body;

    // The connected identity signs kim in.
    Answer viaToken = client->post("account/login-oauth", {{"service", "facebook"}, {"token", "genuine-1"}, {"game_id", kGame}});
    ASSERT_TRUE(viaToken.succeeded());
    EXPECT_STREQ(viaToken.json["profile"]["account"].GetString(), "kim");

    // Knowing the token is not enough to cut the link: lee is refused because the identity is not
    // connected to lee's account, and kim's link stays for the next step to remove.
    EXPECT_EQ(call("account/disconnect-oauth", lee, {{"service", "facebook"}, {"token", "genuine-1"}}).errorCode(),
              "OAUTH_USER_NOT_CONNECTED");
    ASSERT_TRUE(call("account/disconnect-oauth", kim, {{"service", "facebook"}, {"token", "genuine-1"}}).succeeded());
    // Once disconnected, the identity signs nobody in, although it is still registered, as lee's
    // connecting it below shows.
    EXPECT_EQ(client->post("account/login-oauth", {{"service", "facebook"}, {"token", "genuine-1"}, {"game_id", kGame}}).errorCode(),
              "NON_EXISTING_OAUTH");
    // Free again: now lee may take it.
    EXPECT_TRUE(connect(lee, "facebook", "genuine-1").succeeded());
}

} // namespace

} // namespace bq::account::test
