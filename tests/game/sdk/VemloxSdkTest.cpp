// [Game][Sdk] what each operation sends, its guards, how replies become results, the session and
// the OAuth credentials waiting to be bound. The peer is a canned server on the loopback.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/Results.h"
#include "sdk/VemloxSdk.h"
#include "sdk/WWW.h"
#include "game/sdk/SdkFixture.h"

using namespace VemloxSDK;
using bq::test::FormField;
using bq::test::jsonReply;
using bq::test::LocalHttpServer;
using bq::test::reply;

namespace {

// What a callback was handed, copied before the result is destroyed.
struct Heard {
    // The tests wait on this counter, and it also shows when a callback ran too often or not at
    // all.
    int calls = 0;
    bool succeeded = false;
    std::string message;
    Error errorCode = kErrorNone;
    // Kept only to compare addresses. The object may be gone once the callback returns, so it must
    // not be dereferenced.
    const IResult* result = nullptr;
    // Filled by sign-in results only; data and meta below are filled by progress results only. A
    // result of another type leaves the earlier values in place.
    std::string session;
    std::string data;
    std::string meta;
};

// Builds a callback that fits any operation's slot. It holds a reference, so the Heard has to
// outlive any reply that can still reach the callback.
VemloxSdk::ResultCallback recordInto(Heard& heard) {
    return [&heard](IResult* result) {
        ++heard.calls;
        heard.succeeded = result->getSucceeded();
        heard.message = result->getMessage();
        heard.errorCode = result->getErrorCode();
        heard.result = result;
        // The casts pick out the extra members of particular results, which lets one recorder
        // serve all operations.
        if (auto* login = dynamic_cast<RegisterResult*>(result)) heard.session = login->getSession();
        if (auto* progress = dynamic_cast<GetProgressResult*>(result)) {
            heard.data = progress->getData();
            heard.meta = progress->getMeta();
        }
    };
}

class Sdk : public bq::test::SdkFixture {
protected:
    std::string gameId() const { return VemloxSdk::gameId().toString(); }
};

// Success means a boolean true or the text "true"; the number 1 does not count. A success drops
// the reply's message and code, which is why "ignored" and INVALID_SESSION read as empty and
// kErrorNone. An unknown code also reads as kErrorNone, so the message is then the only hint of
// the reason.
TEST_F(Sdk, RepliesBecomeResults) {
    struct Case {
        const char* name;
        std::string reply;
        bool succeeded;
        const char* message;
        Error code;
    } cases[] = {
        {"boolean true", jsonReply(R"({"success":true,"message":"ignored","error_code":"INVALID_SESSION"})"), true, "", kErrorNone},
        {"string true", jsonReply(R"({"success":"true"})"), true, "", kErrorNone},
        {"number 1", jsonReply(R"({"success":1,"message":"one"})"), false, "one", kErrorNone},
        {"refused", jsonReply(R"({"success":false,"message":"Session expired","error_code":"INVALID_SESSION"})"), false,
         "Session expired", kErrorInvalidSession},
        {"future code", jsonReply(R"({"success":false,"message":"Later","error_code":"NEW_THING"})"), false, "Later", kErrorNone},
        {"wrong password", jsonReply(R"({"success":false,"message":"Wrong","error_code":"INVALID_USN_PWD"})"), false, "Wrong",
         kErrorInvalidUserNamePassword},
        {"last code", jsonReply(R"({"success":false,"error_code":"OAUTH_USER_NOT_CONNECTED"})"), false, "",
         kErrorOAuthUserNotConnected},
        {"not json", reply(200, "OK", "<html>busy</html>"), false, "", kErrorNone},
        // An error status with a JSON body is a transport failure: never a success.
        {"http 500", reply(500, "Oops", R"({"success":true,"message":"partial"})"), false, "", kNetworkError},
    };
    // The canned replies follow the order of the table, and the loop below sends one request per
    // row and waits for its answer.
    std::vector<std::string> replies;
    for (const Case& c : cases) replies.push_back(c.reply);
    LocalHttpServer server(replies);
    useServer(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts empty for each row, so that has_value() tells when the completion has run.
        std::optional<Result> parsed;
        std::string error, buffer;
        // The completion writes to locals by reference and copies the texts out of the WWW object,
        // so nothing below needs that object. The wait that follows keeps the locals alive until
        // it has run.
        WWW::CREATE(server.url("/any"), WWWForm(), [&](WWW* www) {
            error = www->getError();
            buffer = www->getBuffer();
            // Creates the Result first, because tryParse fills an existing object.
            parsed.emplace();
            parsed->tryParse(www);
        });
        ASSERT_TRUE(stepUntil([&] { return parsed.has_value(); }));
        EXPECT_EQ(parsed->getSucceeded(), c.succeeded);
        EXPECT_EQ(parsed->getMessage(), c.message);
        EXPECT_EQ(parsed->getErrorCode(), c.code);
        // The two booleans have to differ: an error text is present exactly when the row expects
        // kNetworkError. For "http 500" they are false and true, for "refused" true and false.
        EXPECT_NE(error.empty(), c.code == kNetworkError) << error;
        if (!error.empty()) {
            EXPECT_EQ(buffer, "") << "a failed request keeps no body";
        }
    }
}

// Uses a loopback port where nothing listens, so the connection fails before there is any HTTP
// status or header.
TEST_F(Sdk, TransportFailureBeginsWithALineFeedAndCarriesNoMessage) {
    std::string url = refusedUrl();
    std::string error;
    bool done = false;
    Result parsed;
    WWW::CREATE(url, WWWForm(), [&](WWW* www) {
        error = www->getError();
        EXPECT_EQ(www->getBuffer(), "");
        parsed.tryParse(www);
        done = true;
    });
    ASSERT_TRUE(stepUntil([&] { return done; }));
    ASSERT_FALSE(error.empty());
    // The leading line feed is part of the error text's format, as composeError builds it.
    EXPECT_EQ(error[0], '\n');
    // Only the fixed tail of the text is checked; the description of the failure in front of it is
    // left open.
    EXPECT_NE(error.find("\nResponseCode: 0\nResponseHeader: "), std::string::npos) << error;
    EXPECT_FALSE(parsed.getSucceeded());
    // The failure reaches callers as an error code, and the message stays empty because that is
    // filled from a reply's JSON.
    EXPECT_EQ(parsed.getErrorCode(), kNetworkError);
    EXPECT_EQ(parsed.getMessage(), "");
}

// No server is started here. With the offline flag set, a call still completes through its
// callback, with the same code as a failed connection. The fixture's TearDown restores the
// endpoint.
TEST_F(Sdk, OfflineEndpointFailsLikeATransportError) {
    AccountEndpoint endpoint = accountEndpoint();
    endpoint.offline = true;
    setAccountEndpoint(endpoint);
    Heard heard;
    // Has to be installed before the call, because login does nothing without an onLogin callback.
    sdk->onLogin = recordInto(heard);
    sdk->login("kim", "secret");
    EXPECT_EQ(heard.calls, 0) << "completions arrive on a later frame";
    ASSERT_TRUE(stepUntil([&] { return heard.calls == 1; }));
    EXPECT_FALSE(heard.succeeded);
    EXPECT_EQ(heard.errorCode, kNetworkError);
}

// Each operation's path and fields, in order, as the service reads them.
TEST_F(Sdk, EachOperationSendsItsFieldsInOrder) {
    // One plain success serves for all operations, since this test looks at the requests and not
    // at the results.
    const std::string ok = jsonReply(R"({"success":true})");
    // Path and fields are compared as a whole, so a missing, extra or reordered field fails. The
    // rows show that user name and password are sent in lower case (ASCII only) while tokens keep
    // their case. Empty optional values are left out. A gender outside the known values is sent as
    // an empty field, as the row with the value 7 shows.
    struct Case {
        const char* name;
        std::function<void(VemloxSdk*)> call;
        const char* path;
        std::vector<FormField> fields;
    };
    const std::string id = gameId();
    // The lambda of the stats row captures a copy of this, so the row does not depend on the local
    // variable.
    GameStats stats;
    stats.emplace_back("best", "12", true);
    // The unbind reports to nobody, so it goes first: the replies after it arrive after its own.
    std::vector<Case> cases = {
        {"unbind", [](VemloxSdk* s) { s->unBindOauth(kSocialFacebook, "tok"); }, "/live/api/1/account/disconnect-oauth",
         {{"session", "S-1"}, {"service", "facebook"}, {"token", "tok"}, {"game_id", id}}},
        {"login", [](VemloxSdk* s) { s->login("KimBo", "PaSs&=+% w\xC3\x89"); }, "/live/api/1/account/login-password",
         {{"username", "kimbo"}, {"password", "pass&=+% w\xC3\x89"}, {"game_id", id}}},
        {"oauth login", [](VemloxSdk* s) { s->login(kSocialFacebook, "TOK en"); }, "/live/api/1/account/login-oauth",
         {{"service", "facebook"}, {"token", "TOK en"}, {"game_id", id}}},
        {"register, optionals empty", [](VemloxSdk* s) { s->registerWith("Kim", "PW1", "", "", kGenderOther, ""); },
         "/live/api/1/account/register", {{"username", "kim"}, {"password", "pw1"}, {"game_id", id}, {"gender", "other"}}},
        {"register, all", [](VemloxSdk* s) { s->registerWith("Kim", "PW1", "k@x.test", "Kimmy", kGenderFemale, "REF9"); },
         "/live/api/1/account/register",
         {{"username", "kim"}, {"password", "pw1"}, {"game_id", id}, {"gender", "female"}, {"email", "k@x.test"},
          {"nickname", "Kimmy"}, {"referral_code", "REF9"}}},
        {"register, odd gender", [](VemloxSdk* s) { s->registerWith("a1b", "pw1", "", "", static_cast<Gender>(7), ""); },
         "/live/api/1/account/register", {{"username", "a1b"}, {"password", "pw1"}, {"game_id", id}, {"gender", ""}}},
        {"profile", [](VemloxSdk* s) { s->getProfile(); }, "/live/api/1/account/profile", {{"session", "S-1"}, {"game_id", id}}},
        {"edit profile", [](VemloxSdk* s) { s->editProfile("", "Nick", kGenderMale); }, "/live/api/1/account/profile-edit",
         {{"session", "S-1"}, {"game_id", id}, {"nickname", "Nick"}, {"gender", "male"}}},
        {"get progress", [](VemloxSdk* s) { s->getProgress(true); }, "/live/api/1/game/get-progress",
         {{"session", "S-1"}, {"game_id", id}, {"send_data", "true"}}},
        {"get progress, no data", [](VemloxSdk* s) { s->getProgress(false); }, "/live/api/1/game/get-progress",
         {{"session", "S-1"}, {"game_id", id}, {"send_data", "false"}}},
        {"save progress, no meta", [](VemloxSdk* s) { s->saveProgress("<savedata/>", ""); }, "/live/api/1/game/save-progress",
         {{"session", "S-1"}, {"game_id", id}, {"data", "<savedata/>"}}},
        {"save progress", [](VemloxSdk* s) { s->saveProgress("<a>&</a>", "<a>&</a>"); }, "/live/api/1/game/save-progress",
         {{"session", "S-1"}, {"game_id", id}, {"data", "<a>&</a>"}, {"meta", "<a>&</a>"}}},
        {"stats", [stats](VemloxSdk* s) { s->updateGameStats(stats); }, "/live/api/1/game/update-game-stats",
         {{"session", "S-1"}, {"game_id", id}, {"stats", R"([{"title":"best","value":"12","public":"true"}])"}}},
        {"unfulfilled", [](VemloxSdk* s) { s->getUnFullFilledExchanges(); }, "/live/api/1/transaction/get-unfulfilled-exchanges",
         {{"session", "S-1"}, {"game_id", id}}},
        {"fulfil", [](VemloxSdk* s) { s->fullFillExchange("T-9"); }, "/live/api/1/transaction/fulfill-exchange",
         {{"session", "S-1"}, {"game_id", id}, {"transaction_id", "T-9"}}},
        {"reject", [](VemloxSdk* s) { s->rejectExchange("T-8"); }, "/live/api/1/transaction/reject-exchange",
         {{"session", "S-1"}, {"game_id", id}, {"transaction_id", "T-8"}}},
        {"external", [](VemloxSdk* s) { s->updateExternalExchange(Guid("G-1"), "com.tarnwix.bramblequox.packagecoin1"); },
         "/live/api/1/transaction/update-external-exchange",
         {{"session", "S-1"}, {"game_id", id}, {"transaction_id", "G-1"},
          {"exchange_option_identifier", "com.tarnwix.bramblequox.packagecoin1"}}},
    };
    std::vector<std::string> replies(cases.size(), ok);
    LocalHttpServer server(replies);
    useServer(server);
    // All callbacks write into this one recorder, so its counter adds up the reports of the whole
    // table.
    Heard heard;
    // Walks over the callback slots by member pointer and fills each one, since an operation whose
    // callback is missing may send nothing. The unbind has no slot in this list.
    for (VemloxSdk::ResultCallback VemloxSdk::*slot : {&VemloxSdk::onLogin, &VemloxSdk::onRegister, &VemloxSdk::onGetProfile, &VemloxSdk::onEditProfile,
                       &VemloxSdk::onGetProgress, &VemloxSdk::onSaveProgress, &VemloxSdk::onUpdateGameStats,
                       &VemloxSdk::onGetUnFullFilledExchanges, &VemloxSdk::onFullFillExchange,
                       &VemloxSdk::onRejectExchange, &VemloxSdk::onUpdateExternalExchange}) {
        sdk->*slot = recordInto(heard);
    }
    // Selects the live base URL, which is why the expected paths begin with /live/.
    sdk->setUseLiveServer(true);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        sdk->setSession("S-1");  // a successful sign-in reply without a session would have emptied it
        // The OAuth sign-in leaves credentials pending, which a later password success would bind.
        delete sdk->getRequireOAuthData();
        // The object was deleted just above, so the pointer is cleared at once; otherwise the SDK
        // would keep an address that is no longer valid. Deleting a null pointer, as in the rows
        // with nothing pending, does nothing.
        sdk->setRequireOAuthData(nullptr);
        cases[i].call(sdk);
        // The server has now seen the request, but the reply may still be on its way, hence the
        // second wait below.
        ASSERT_TRUE(stepUntil([&] { return server.requests().size() == i + 1; })) << server.requests().size();
        // Its reply is handled before the next case starts (an OAuth reply leaves credentials pending).
        ASSERT_TRUE(stepUntil([] { return VemloxSDK::WWW::getRequestsInFlight() == 0; }));
        // Counts again after the reply was handled, to catch a follow-up request such as a bind,
        // which would shift the later rows against their replies.
        ASSERT_EQ(server.requests().size(), i + 1) << "no request of its own after the reply";
        bq::test::SeenRequest request = bq::test::seen(server.requests()[i]);
        EXPECT_EQ(request.path, cases[i].path);
        EXPECT_EQ(request.fields, cases[i].fields) << request.body;
    }
    // Every operation but the unbind reports back.
    EXPECT_TRUE(stepUntil([&] { return heard.calls == static_cast<int>(cases.size()) - 1; })) << heard.calls;
}

// An operation needs its callback, a session, or both, depending on the row. When one is missing
// it returns silently: no request goes out and no callback reports a failure, so a caller must not
// wait for an answer.
TEST_F(Sdk, GuardedOperationsSendNothingAndCallNobody) {
    struct Case {
        const char* name;
        // Prepares the new SDK instance of the row, leaving out just the condition under test. An
        // empty body means that nothing was installed.
        std::function<void(VemloxSdk*, Heard&)> arrange;
        std::function<void(VemloxSdk*)> call;
    };
    std::vector<Case> cases = {
        {"login without onLogin", [](VemloxSdk*, Heard&) {}, [](VemloxSdk* s) { s->login("kim", "pw1"); }},
        {"oauth login without onLogin", [](VemloxSdk*, Heard&) {}, [](VemloxSdk* s) { s->login(kSocialFacebook, "t"); }},
        {"register without onRegister", [](VemloxSdk* s, Heard& h) { s->onLogin = recordInto(h); },
         [](VemloxSdk* s) { s->registerWith("kim", "pw1", "", "", kGenderOther, ""); }},
        {"progress without a session", [](VemloxSdk* s, Heard& h) { s->onGetProgress = recordInto(h); },
         [](VemloxSdk* s) { s->getProgress(true); }},
        {"progress without a callback", [](VemloxSdk* s, Heard&) { s->setSession("S"); },
         [](VemloxSdk* s) { s->getProgress(true); }},
        {"save without a session", [](VemloxSdk* s, Heard& h) { s->onSaveProgress = recordInto(h); },
         [](VemloxSdk* s) { s->saveProgress("d", "d"); }},
        {"exchanges without a session", [](VemloxSdk* s, Heard& h) { s->onGetUnFullFilledExchanges = recordInto(h); },
         [](VemloxSdk* s) { s->getUnFullFilledExchanges(); }},
        {"fulfil without a session", [](VemloxSdk* s, Heard& h) { s->onFullFillExchange = recordInto(h); },
         [](VemloxSdk* s) { s->fullFillExchange("T"); }},
        {"profile after logout", [](VemloxSdk* s, Heard& h) { s->onGetProfile = recordInto(h); s->setSession("S"); s->logout(); },
         [](VemloxSdk* s) { s->getProfile(); }},
        {"unbind without a session", [](VemloxSdk*, Heard&) {}, [](VemloxSdk* s) { s->unBindOauth(kSocialFacebook, "t"); }},
    };
    // One sentinel request per case: had the guarded call gone out, it would arrive first.
    std::vector<std::string> replies(cases.size(), jsonReply(R"({"success":true})"));
    // There is one reply per row, meant for the sentinel alone.
    LocalHttpServer server(replies);
    useServer(server);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Starts each row with a new instance, so that no session or callback of the row before
        // can satisfy a guard.
        VemloxSdk::resetForTests();
        // The pointer has to be fetched again, since the fixture's member still refers to the
        // instance from before the reset.
        sdk = VemloxSdk::GetInstance();
        Heard heard;
        cases[i].arrange(sdk, heard);
        cases[i].call(sdk);
        bool sentinel = false;
        // Sent directly through WWW, past the guards of the SDK, so that it goes out in every row.
        WWW::CREATE(server.url("/sentinel"), WWWForm(), [&](WWW*) { sentinel = true; });
        ASSERT_TRUE(stepUntil([&] { return sentinel; }));
        // A few more frames give an unwanted completion time to show up before the counter is
        // checked.
        step(3);
        // After row i there must be i + 1 requests, one sentinel per row. A guarded call that
        // slipped through would raise the count.
        ASSERT_EQ(server.requests().size(), i + 1);
        EXPECT_EQ(bq::test::seen(server.requests()[i]).path, "/sentinel");
        EXPECT_EQ(heard.calls, 0);
    }
}

// A new SDK uses the development URL. The switch takes effect with the next request and needs no
// new instance.
TEST_F(Sdk, DevelopmentServerUntilSwitchedToLive) {
    // Both replies are refusals, which is enough here: the test needs only the paths, and a
    // refusal leaves no session behind.
    LocalHttpServer server({jsonReply(R"({"success":false})"), jsonReply(R"({"success":false})")});
    useServer(server);
    Heard heard;
    sdk->onLogin = recordInto(heard);
    EXPECT_FALSE(sdk->getUseLiveServer());
    sdk->login("kim", "pw1");
    ASSERT_TRUE(stepUntil([&] { return heard.calls == 1; }));
    sdk->setUseLiveServer(true);
    sdk->login("kim", "pw1");
    ASSERT_TRUE(stepUntil([&] { return heard.calls == 2; }));
    auto seen = requestsOf(server);
    // The path is the same in both requests; only the base in front of it differs.
    EXPECT_EQ(seen[0].path, "/dev/api/1/account/login-password");
    EXPECT_EQ(seen[1].path, "/live/api/1/account/login-password");
}

// Follows the session through a successful sign-in, a refused one, a refused profile request and a
// logout. Only the first and the last of these change it.
TEST_F(Sdk, SignInKeepsTheSessionARefusalKeepsTheOldOneLogoutForgetsIt) {
    LocalHttpServer server({
        jsonReply(R"({"success":true,"session":"S-new","profile":{"account":"kim","vip":"gold"}})"),
        jsonReply(R"({"success":false,"message":"Wrong name or password","error_code":"INVALID_USN_PWD"})"),
        jsonReply(R"({"success":false,"message":"expired","error_code":"INVALID_SESSION"})"),
    });
    useServer(server);
    // Separate recorders keep the sign-in's results apart from the profile's.
    Heard login, profile;
    sdk->onLogin = recordInto(login);
    sdk->onGetProfile = recordInto(profile);
    sdk->login("kim", "pw1");
    ASSERT_TRUE(stepUntil([&] { return login.calls == 1; }));
    EXPECT_TRUE(login.succeeded);
    EXPECT_EQ(login.session, "S-new");
    // The session is stored in the SDK as well as handed to the callback, so the profile request
    // further down can use it.
    EXPECT_EQ(sdk->getSession(), "S-new");

    sdk->login("kim", "wrong");
    ASSERT_TRUE(stepUntil([&] { return login.calls == 2; }));
    EXPECT_FALSE(login.succeeded);
    EXPECT_EQ(login.message, "Wrong name or password");
    EXPECT_EQ(login.errorCode, kErrorInvalidUserNamePassword);
    // A failed attempt must not sign out the user who is already signed in.
    EXPECT_EQ(sdk->getSession(), "S-new");

    // Gets past the session guard only because the refused sign-in kept "S-new".
    sdk->getProfile();
    ASSERT_TRUE(stepUntil([&] { return profile.calls == 1; }));
    EXPECT_EQ(profile.errorCode, kErrorInvalidSession);
    EXPECT_EQ(sdk->getSession(), "S-new") << "an invalid session is not forgotten by the client";

    sdk->logout();
    EXPECT_EQ(sdk->getSession(), "");
}

// A missing or wrongly typed member reads as empty text and does not turn the reply into a
// failure. The two replies test this once for meta and once for data.
TEST_F(Sdk, ProgressReplyWithoutMetaStillGivesItsData) {
    LocalHttpServer server({jsonReply(R"({"success":true,"data":"<savedata/>"})"),
                            jsonReply(R"({"success":true,"data":5,"meta":"m"})")});
    useServer(server);
    Heard heard;
    sdk->onGetProgress = recordInto(heard);
    // Set by hand, because getProgress sends nothing without a session.
    sdk->setSession("S");
    sdk->getProgress(true);
    ASSERT_TRUE(stepUntil([&] { return heard.calls == 1; }));
    EXPECT_EQ(heard.data, "<savedata/>");
    EXPECT_EQ(heard.meta, "");
    sdk->getProgress(true);
    ASSERT_TRUE(stepUntil([&] { return heard.calls == 2; }));
    EXPECT_EQ(heard.data, "");  // a number is not a document
    EXPECT_EQ(heard.meta, "m");
}

// Shows the two-step path for an OAuth identity that the service does not know. The refused OAuth
// sign-in leaves its platform and token pending, the next password sign-in succeeds, and the SDK
// then sends a bind request with the new session. onLogin is called once for the password sign-in
// and its bind together, after the bind has answered.
TEST_F(Sdk, OAuthIdentityWithoutAccountIsBoundByTheNextPasswordSignIn) {
    LocalHttpServer server({
        jsonReply(R"({"success":false,"message":"no account","error_code":"NON_EXISTING_OAUTH"})"),
        jsonReply(R"({"success":true,"session":"S-pw"})"),
        jsonReply(R"({"success":false,"message":"already","error_code":"OAUTH_ALREADY_CONNECTED"})"),
    });
    useServer(server);
    Heard heard;
    sdk->onLogin = recordInto(heard);
    // An old session makes it visible that the refused OAuth sign-in changes nothing here.
    sdk->setSession("S-old");
    sdk->login(kSocialFacebook, "fb-token");
    ASSERT_TRUE(stepUntil([&] { return heard.calls == 1; }));
    EXPECT_EQ(heard.errorCode, kErrorNonExistingOAuth);
    EXPECT_EQ(sdk->getSession(), "S-old");
    // Remembered so that the result handed to onLogin later can be compared with this very object.
    OAuthDataObject* pending = sdk->getRequireOAuthData();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->getPlatform(), kSocialFacebook);
    EXPECT_EQ(pending->getToken(), "fb-token");

    sdk->login("kim", "pw1");
    // The second call comes only after the third reply, because the bind runs between the password
    // reply and the callback.
    ASSERT_TRUE(stepUntil([&] { return heard.calls == 2; }));
    // The pending credentials object is itself the result: the bind's answer is read into it.
    EXPECT_EQ(heard.result, pending) << "onLogin hears the bind's result";
    // onLogin reports a failure although the password was accepted, since it carries the outcome
    // of the bind. The session below is nevertheless the new one, so this flag alone does not tell
    // whether the user is signed in.
    EXPECT_FALSE(heard.succeeded);
    EXPECT_EQ(heard.errorCode, kErrorOAuthAlreadyConnected);
    EXPECT_EQ(heard.message, "already");
    EXPECT_EQ(sdk->getSession(), "S-pw");
    // A refused bind leaves the credentials pending.
    EXPECT_EQ(sdk->getRequireOAuthData(), pending);

    auto seen = requestsOf(server);
    // The OAuth sign-in, the password sign-in and the bind make three requests.
    ASSERT_EQ(seen.size(), 3u);
    // The bind uses the development server like the requests before it, as the test never switches
    // to live.
    EXPECT_EQ(seen[2].path, "/dev/api/1/account/connect-oauth");
    EXPECT_EQ(seen[2].fields, (std::vector<FormField>{
                                  {"session", "S-pw"}, {"game_id", gameId()}, {"service", "facebook"}, {"token", "fb-token"}}));
}

// Guards the lifetime of the credentials while a bind is on its way. If they are replaced in the
// meantime, the answer has to go to a separate copy, because writing to the old address would
// touch freed memory.
TEST_F(Sdk, ABindAnsweringAfterThePendingCredentialsWereReplacedReadsIntoACopy) {
    LocalHttpServer server({jsonReply(R"({"success":false,"message":"taken","error_code":"OAUTH_ALREADY_CONNECTED"})")});
    useServer(server);
    Heard heard;
    std::string tokenHeard;
    sdk->setRequireOAuthData(new OAuthDataObject(kSocialFacebook, "first"));
    // The result is cast to OAuthDataObject because a bind reports with that type. The token is
    // copied inside the callback, as the object may not live longer than the call.
    sdk->bindOauthAsync(sdk->getRequireOAuthData(), [&](IResult* result) {
        recordInto(heard)(result);
        tokenHeard = static_cast<OAuthDataObject*>(result)->getToken();
    });
    // A later OAuth sign-in replaces (and frees) the credentials before the bind answers.
    delete sdk->getRequireOAuthData();
    // Runs before any frame is stepped, so the bind's completion cannot have been delivered yet.
    sdk->setRequireOAuthData(new OAuthDataObject(kSocialFacebook, "second"));
    ASSERT_TRUE(stepUntil([&] { return heard.calls == 1; }));
    EXPECT_EQ(heard.errorCode, kErrorOAuthAlreadyConnected);
    EXPECT_EQ(tokenHeard, "first") << "the bind's answer, about what it sent";
    // The callback received another object than the one now pending.
    EXPECT_NE(heard.result, sdk->getRequireOAuthData());
    EXPECT_EQ(sdk->getRequireOAuthData()->getToken(), "second");
    EXPECT_TRUE(sdk->getRequireOAuthData()->getMessage().empty()) << "the new credentials are untouched";
}

// A successful OAuth sign-in also leaves its credentials pending, in place of older ones. A
// refusal replaces them only if the identity is unknown to the service, as in the earlier
// NON_EXISTING_OAUTH test; the INVALID_SESSION here does not.
TEST_F(Sdk, SuccessfulOAuthSignInReplacesThePendingCredentials) {
    LocalHttpServer server({jsonReply(R"({"success":true,"session":"S-fb"})"),
                            jsonReply(R"({"success":false,"error_code":"INVALID_SESSION"})")});
    useServer(server);
    Heard heard;
    sdk->onLogin = recordInto(heard);
    // Older credentials with another token, so that the replacement can be seen. The sign-in below
    // replaces this object, so the test keeps no pointer to it.
    sdk->setRequireOAuthData(new OAuthDataObject(kSocialNone, "old"));
    sdk->login(kSocialFacebook, "new");
    ASSERT_TRUE(stepUntil([&] { return heard.calls == 1; }));
    EXPECT_TRUE(heard.succeeded);
    EXPECT_EQ(sdk->getSession(), "S-fb");
    // Asserted first, because the next line dereferences the pointer.
    ASSERT_NE(sdk->getRequireOAuthData(), nullptr);
    EXPECT_EQ(sdk->getRequireOAuthData()->getToken(), "new");

    // A refused OAuth sign-in for another reason leaves them alone.
    sdk->login(kSocialFacebook, "other");
    ASSERT_TRUE(stepUntil([&] { return heard.calls == 2; }));
    // Still the token of the successful sign-in; "other" was not stored.
    EXPECT_EQ(sdk->getRequireOAuthData()->getToken(), "new");
}

// The callback is looked up when the reply arrives and not when the request is sent. Changing a
// slot while a request is under way therefore redirects its answer to the new callback.
TEST_F(Sdk, CompletionUsesTheCallbackInstalledWhenTheReplyArrives) {
    LocalHttpServer server({jsonReply(R"({"success":true})")});
    useServer(server);
    Heard first, second;
    sdk->setSession("S");
    sdk->onSaveProgress = recordInto(first);
    // Goes out while the first recorder is installed. The slot is changed on the next line, before
    // a frame could deliver the reply.
    sdk->saveProgress("d", "d");
    sdk->onSaveProgress = recordInto(second);
    ASSERT_TRUE(stepUntil([&] { return second.calls == 1; }));
    // The replaced callback hears nothing, so one reply is reported once and not to both.
    EXPECT_EQ(first.calls, 0);
}

}  // namespace
