// [Service][Accounts] registration, password sign-in and its slow-down, sessions, profile.

#include "Database.h"
#include "ServiceClient.h"

namespace bq::account::test {

namespace {

// Pins the JSON types of the answer as well as its values, because a client that reads by type
// would miss a field sent as another one.
TEST_F(ServiceTest, RegistrationAnswersASessionAndTheProfileAsTheClientReadsThem) {
    Answer answer = client->post("account/register", {{"username", "kim"},
                                                      {"password", "secret"},
                                                      {"game_id", kGame},
                                                      {"gender", "female"},
                                                      {"email", "kim@example.org"},
                                                      {"nickname", "Kimmy"}});
    ASSERT_EQ(answer.status, 200);
    ASSERT_TRUE(answer.succeeded()) << answer.body;
    ASSERT_TRUE(answer.json["success"].IsBool());
    ASSERT_TRUE(answer.json["session"].IsString());
    EXPECT_EQ(answer.text("session").size(), 64u) << "256 random bits in hex";
    const auto& profile = answer.json["profile"];
    // Stops the test here if there is no profile object, since the member reads below need one.
    ASSERT_TRUE(profile.IsObject());
    EXPECT_STREQ(profile["account"].GetString(), "kim");
    EXPECT_STREQ(profile["nickname"].GetString(), "Kimmy");
    EXPECT_STREQ(profile["email"].GetString(), "kim@example.org");
    EXPECT_STREQ(profile["gender"].GetString(), "female");
    // The value is the four-letter text "null", not a JSON null, so it is read as a string like
    // its neighbours.
    EXPECT_STREQ(profile["vip"].GetString(), "null");
    ASSERT_TRUE(profile["country_code"].IsString());
    // The client reads balances only when they are floating point (or text).
    ASSERT_TRUE(profile["vemlox_token"].IsDouble());
    // RapidJSON's IsDouble is false for a number written as 0, so a zero balance has to be sent
    // with a fraction, as 0.0.
    ASSERT_TRUE(profile["free_kuvret"].IsDouble());

    // The session works at once.
    Answer mine = call("account/profile", answer.text("session"));
    ASSERT_TRUE(mine.succeeded()) << mine.body;
    EXPECT_STREQ(mine.json["profile"]["account"].GetString(), "kim");
}

// Runs a table of bad names and passwords, each with the code it must get, then registers at the
// exact limits to show that the bounds are inclusive.
TEST_F(ServiceTest, RegistrationRefusesWhatTheGameRefuses) {
    struct Case {
        const char* userName;
        const char* password;
        const char* code;
    };
    // Each row breaks a rule for one field and leaves the other field valid. The \xc3\xa9 bytes
    // are one accented letter in UTF-8. A hex escape runs on through any hex digits, so the letter
    // after it must not be one of a to f; the m here ends it.
    const Case cases[] = {
        {"ab", "secret", "USERNAME_LENGTH"},
        {"", "secret", "USERNAME_LENGTH"},
        {"abcdefghijklmnopqrstu", "secret", "USERNAME_LENGTH"}, // 21
        {"kim bo", "secret", "INVALID_USERNAME"},
        {"k_m", "secret", "INVALID_USERNAME"},
        {"k\xc3\xa9m", "secret", "INVALID_USERNAME"},
        {"a_", "secret", "INVALID_USERNAME"}, // special characters are tested before the length
        {"kim", "ab", "PASSWORD_LENGTH"},
        {"kim", "", "PASSWORD_LENGTH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("user '") + c.userName + "' password '" + c.password + "'");
        Answer answer = client->post("account/register",
                                     {{"username", c.userName}, {"password", c.password}, {"game_id", kGame}, {"gender", "other"}});
        // A refusal is still HTTP 200; the outcome is carried by the success flag and the error
        // code in the body.
        EXPECT_EQ(answer.status, 200);
        EXPECT_FALSE(answer.succeeded());
        EXPECT_TRUE(answer.json["success"].IsFalse());
        EXPECT_EQ(answer.errorCode(), c.code);
        EXPECT_FALSE(answer.message().empty());
    }
    // Limits themselves pass: 3 and 20 characters, a 3-character and a 50-character password.
    registerUser("abc", "pwd");
    // The 20-character name is the refused 21-character one without its last letter, so the two
    // sit on either side of the limit.
    registerUser("abcdefghijklmnopqrst", std::string(50, 'x'));
}

// Takes one name and one address, then tries to reuse each, also in other letter case.
TEST_F(ServiceTest, NamesAndAddressesBelongToOneAccount) {
    registerUser("kim", "secret", "kim@example.org");
    Answer sameName = client->post("account/register", {{"username", "kim"}, {"password", "other"}, {"game_id", kGame}, {"gender", "male"}});
    EXPECT_EQ(sameName.errorCode(), "EXISTING_USERNAME_EMAIL");
    Answer upperName = client->post("account/register", {{"username", "KIM"}, {"password", "other"}, {"game_id", kGame}, {"gender", "male"}});
    EXPECT_EQ(upperName.errorCode(), "EXISTING_USERNAME_EMAIL") << "names are case-insensitive";
    // The name is new and the address differs from the stored one only in capitals, so the refusal
    // can come only from comparing addresses without regard to case.
    Answer sameEmail = client->post("account/register", {{"username", "lee"}, {"password", "other"}, {"game_id", kGame},
                                                         {"gender", "male"}, {"email", "Kim@Example.org"}});
    EXPECT_EQ(sameEmail.errorCode(), "EXISTING_EMAIL");
    // Neither refusal made an account.
    EXPECT_EQ(signIn("lee", "other").errorCode(), "INVALID_USN_PWD");
}

// Checks that uniqueness holds when registrations overlap, where a separate look-up and insert
// could let two through. The race is run twice, once over the name and once over the address.
TEST_F(ServiceTest, ConcurrentRegistrationsOfOneNameOrAddressMakeOneAccount) {
    constexpr int kClients = 16;
    // Registration i asks for name(i) with address email(i); all but one must be refused.
    auto race = [&](auto name, auto email, const char* code) {
        std::vector<std::string> outcomes = postAtOnce(kClients, "account/register", [&](int i) {
            // The password carries the index, so a later sign-in can tell whose registration was
            // stored.
            return Fields{{"username", name(i)}, {"password", "secret" + std::to_string(i)}, {"game_id", kGame},
                          {"gender", "other"}, {"email", email(i)}};
        });
        // Stays -1 until a success is seen, which lets the loop notice a second winner and the
        // caller notice that there was none.
        int winner = -1;
        for (int i = 0; i < kClients; ++i) {
            if (outcomes[static_cast<size_t>(i)] == "success") {
                EXPECT_EQ(winner, -1) << "two registrations succeeded";
                winner = i;
            } else {
                EXPECT_EQ(outcomes[static_cast<size_t>(i)], code);
            }
        }
        return winner;
    };

    // Every address is different, so the shared name is the only thing that can collide.
    const int sameName = race([](int) { return std::string("kim"); },
                              [](int i) { return "kim" + std::to_string(i) + "@example.org"; }, "EXISTING_USERNAME_EMAIL");
    // Must stop here without a winner, because the password below would otherwise be built from
    // -1.
    ASSERT_NE(sameName, -1);
    EXPECT_TRUE(signIn("kim", "secret" + std::to_string(sameName)).succeeded()) << "the winner's password counts";
    // The modulo picks a loser even when the last client won: 15 + 1 wraps to 0.
    EXPECT_EQ(signIn("kim", "secret" + std::to_string((sameName + 1) % kClients)).errorCode(), "INVALID_USN_PWD");

    // The reverse case: sixteen different names compete for one address.
    const int sameEmail = race([](int i) { return "lee" + std::to_string(i); },
                               [](int) { return std::string("lee@example.org"); }, "EXISTING_EMAIL");
    ASSERT_NE(sameEmail, -1);
    for (int i = 0; i < kClients; ++i) {
        if (i == sameEmail) continue;
        // Each loser tries its own name and password, which would work if its refused registration
        // had left a row behind.
        EXPECT_EQ(signIn("lee" + std::to_string(i), "secret" + std::to_string(i)).errorCode(), "INVALID_USN_PWD")
            << "a refused registration made an account";
    }
}

// A second sign-in adds a session and does not replace the first, and a refused one hands out
// none.
TEST_F(ServiceTest, SignInGivesANewSessionAndRefusesWrongPasswordsAndNames) {
    std::string first = registerUser("kim", "secret");
    Answer answer = signIn("kim", "secret");
    ASSERT_TRUE(answer.succeeded()) << answer.body;
    std::string second = answer.text("session");
    EXPECT_NE(second, first);
    EXPECT_STREQ(answer.json["profile"]["account"].GetString(), "kim");
    // Both sessions stay valid.
    EXPECT_TRUE(call("account/profile", first).succeeded());
    EXPECT_TRUE(call("account/profile", second).succeeded());

    // The cases are a changed letter case, a password cut short and an unknown name. All expect
    // the same code, so the answer does not tell whether the name exists. The first element spells
    // out std::pair because the list takes its type from there.
    for (auto [name, password] : {std::pair{"kim", "secreT"}, {"kim", "secre"}, {"nobody", "secret"}}) {
        SCOPED_TRACE(std::string(name) + "/" + password);
        Answer refused = signIn(name, password);
        EXPECT_FALSE(refused.succeeded());
        EXPECT_EQ(refused.errorCode(), "INVALID_USN_PWD");
        EXPECT_FALSE(refused.json.HasMember("session"));
    }
}

TEST_F(ServiceTest, NamesNoAccountCanHaveAreRefusedWithoutAStoreRow) {
    // Such names cannot be guessed, so there is nothing to slow down; a megabyte-long name per
    // attempt must not fill the database.
    std::unique_ptr<Database> db = openDatabase(databaseLocation(server->dir(), server->database()), 1);
    // The three names are too long, hold forbidden characters and are too short, so registration
    // could not have made any of them.
    for (const std::string& name : {std::string(100 * 1024, 'k'), std::string("kim'--"), std::string("ki")}) {
        // Cut to 20 characters so that a failure does not print the whole 100 KB name.
        SCOPED_TRACE(name.substr(0, 20));
        Answer refused = signIn(name, "secret");
        EXPECT_EQ(refused.errorCode(), "INVALID_USN_PWD");
    }
    EXPECT_EQ(db->run("SELECT COUNT(*) FROM failed_sign_ins").integer(0, 0), 0);
    // "nobody" has no account either but is a permitted name, so its failure is recorded and the
    // count goes from 0 to 1.
    EXPECT_EQ(signIn("nobody", "secret").errorCode(), "INVALID_USN_PWD");
    EXPECT_EQ(db->run("SELECT COUNT(*) FROM failed_sign_ins").integer(0, 0), 1) << "a possible name counts";
}

// Tries registration, sign-in and a call with a session; the other fields are valid, which leaves
// the game id as the reason for each refusal.
TEST_F(ServiceTest, UnknownGameIsRefusedEverywhere) {
    std::string session = registerUser("kim");
    Answer registration = client->post("account/register", {{"username", "lee"}, {"password", "secret"},
                                                            {"game_id", "00000000-0000-4000-8000-000000000000"},
                                                            {"gender", "other"}});
    EXPECT_EQ(registration.errorCode(), "INVALID_GAME");
    Answer login = client->post("account/login-password",
                                {{"username", "kim"}, {"password", "secret"}, {"game_id", "not-a-game"}});
    EXPECT_EQ(login.errorCode(), "INVALID_GAME");
    // The session is a working one, so INVALID_SESSION cannot be the answer here.
    Answer progress = client->post("game/get-progress", {{"session", session}, {"game_id", "x"}, {"send_data", "true"}});
    EXPECT_EQ(progress.errorCode(), "INVALID_GAME");
    EXPECT_FALSE(progress.message().empty());
}

// Walks one session up to its expiry second by moving the clock, then checks that the expired row
// is removed.
TEST_F(ServiceTest, UnknownAndExpiredSessionsAreRefused) {
    // A clock the test moves.
    auto clock = std::make_shared<std::atomic<std::int64_t>>(1'800'000'000);
    ServiceSettings settings = testing::quickSettings();
    settings.sessionSeconds = 3600;
    // The lambda keeps its own shared pointer, so the clock lives as long as the settings that use
    // it. It is atomic because the server may read it while the test moves it.
    settings.clock = [clock] { return clock->load(); };
    // Has to come before the registration, so that the session is made with the 3600-second life
    // and the test's clock.
    start(settings);
    std::string session = registerUser("kim");

    // An unissued value of the right length, an empty one, the real session with a character added
    // (65) and with one removed (63).
    for (const std::string& bad : {std::string(64, '0'), std::string(""), session + "0", session.substr(1)}) {
        SCOPED_TRACE("session '" + bad + "'");
        Answer answer = call("account/profile", bad);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.errorCode(), "INVALID_SESSION");
        EXPECT_FALSE(answer.message().empty());
    }
    *clock += 3599;
    // The session ends at 1,800,003,600. At 3599 seconds it still works; one second later the
    // clock equals the end and it is refused, so the end itself is already outside.
    EXPECT_TRUE(call("game/get-progress", session, {{"send_data", "true"}}).succeeded());
    *clock += 1;
    for (const char* action : {"account/profile", "game/get-progress", "game/save-progress",
                               "transaction/get-unfulfilled-exchanges", "transaction/fulfill-exchange"}) {
        SCOPED_TRACE(action);
        // One set of fields serves all five actions. The made-up transaction id and data do not
        // matter, because the session is refused first.
        Answer answer = call(action, session, {{"send_data", "true"}, {"data", "x"}, {"transaction_id", "x"}});
        EXPECT_EQ(answer.errorCode(), "INVALID_SESSION");
    }
    // Expired sessions do not pile up: the first sign-in an hour after the last tidy-up (here
    // the registration) deletes them.
    std::unique_ptr<Database> db = openDatabase(databaseLocation(server->dir(), server->database()), 1);
    auto expired = [&] {
        // Uses <= to match the service's boundary, and loads the clock on each call so that the
        // count follows the test's time.
        return db->run("SELECT COUNT(*) FROM sessions WHERE expires_at <= ?", {clock->load()}).integer(0, 0);
    };
    // Being refused does not delete the row; it is still there after the five calls above.
    EXPECT_EQ(expired(), 1);
    // Signing in again gives a working session.
    Answer again = signIn("kim", "secret");
    ASSERT_TRUE(again.succeeded());
    EXPECT_TRUE(call("account/profile", again.text("session")).succeeded());
    EXPECT_EQ(expired(), 0);
}

// Follows the failure count through lock, expiry, reset by a success and reset by time, using a
// limit of 3 and a lock of 30 seconds.
TEST_F(ServiceTest, RepeatedFailedSignInsForOneNameAreSlowedDown) {
    auto clock = std::make_shared<std::atomic<std::int64_t>>(1'800'000'000);
    ServiceSettings settings = testing::quickSettings();
    settings.signInFailuresAllowed = 3;
    settings.lockSeconds = 30;
    settings.clock = [clock] { return clock->load(); };
    start(settings);
    registerUser("kim", "secret");
    registerUser("lee", "secret");

    EXPECT_EQ(signIn("kim", "wrong1").errorCode(), "INVALID_USN_PWD");
    EXPECT_EQ(signIn("kim", "wrong2").errorCode(), "INVALID_USN_PWD");
    // The failure that reaches the limit is still answered as a wrong password; only its message
    // announces the lock.
    Answer third = signIn("kim", "wrong3");
    EXPECT_EQ(third.errorCode(), "INVALID_USN_PWD");
    EXPECT_NE(third.message().find("30 seconds"), std::string::npos) << third.message();

    // Locked: even the right password is refused, with a clear message, until the lock ends.
    *clock += 10;
    // Ten of the 30 seconds have passed, so the message must give the 20 that remain and not the
    // full length.
    Answer locked = signIn("kim", "secret");
    EXPECT_FALSE(locked.succeeded());
    EXPECT_EQ(locked.errorCode(), "TOO_MANY_ATTEMPTS");
    EXPECT_NE(locked.message().find("Try again in 20 seconds"), std::string::npos) << locked.message();
    // Other names are not affected, also names that do not exist are counted alike.
    EXPECT_TRUE(signIn("lee", "secret").succeeded());

    *clock += 20;
    // Each further failure locks again at once.
    EXPECT_EQ(signIn("kim", "wrong4").errorCode(), "INVALID_USN_PWD");
    // The lock ended after 10 + 20 seconds but the count was kept, so the single failure above is
    // enough to lock the name again.
    EXPECT_EQ(signIn("kim", "secret").errorCode(), "TOO_MANY_ATTEMPTS");
    *clock += 30;
    ASSERT_TRUE(signIn("kim", "secret").succeeded());
    // A success clears the count.
    EXPECT_EQ(signIn("kim", "wrong5").errorCode(), "INVALID_USN_PWD");
    // Had the count survived the earlier success, "wrong5" would have locked the name and this
    // sign-in would be refused.
    EXPECT_TRUE(signIn("kim", "secret").succeeded());

    // A run of failures ends after the window without one.
    EXPECT_EQ(signIn("lee", "wrong").errorCode(), "INVALID_USN_PWD");
    // The second failure for this name, one short of the limit of 3.
    EXPECT_EQ(signIn("lee", "wrong").errorCode(), "INVALID_USN_PWD");
    *clock += settings.failureWindowSeconds + 1;
    // The window has passed, so this counts as the first failure of a new run. Counted as the
    // third it would lock the name, and the sign-in below would fail.
    EXPECT_EQ(signIn("lee", "wrong").errorCode(), "INVALID_USN_PWD");
    EXPECT_TRUE(signIn("lee", "secret").succeeded());
}

// Sends 24 wrong guesses together and counts how many were really compared with the password.
TEST_F(ServiceTest, ConcurrentGuessesForOneNameGetNoMoreTriesThanSequentialOnes) {
    // Guesses sent all at once must not all pass the lock test before the first failure counts.
    ServiceSettings settings = testing::quickSettings();
    settings.signInFailuresAllowed = 4;
    start(settings);
    registerUser("kim", "secret");
    constexpr int kGuesses = 24;
    std::vector<std::string> outcomes = postAtOnce(kGuesses, "account/login-password", [](int i) {
        // Every guess is wrong and different, so an outcome is either a tested password or a lock.
        return Fields{{"username", "kim"}, {"password", "guess" + std::to_string(i)}, {"game_id", kGame}};
    });
    int tried = 0;
    for (const auto& outcome : outcomes) {
        if (outcome == "INVALID_USN_PWD") {
            ++tried;
        } else {
            EXPECT_EQ(outcome, "TOO_MANY_ATTEMPTS");
        }
    }
    // With a limit of 4, exactly 4 guesses are tested and the other 20 meet the lock. Equality
    // also catches a service that locks too early.
    EXPECT_EQ(tried, settings.signInFailuresAllowed);
    // The lock the guesses caused holds for the right password too.
    EXPECT_EQ(signIn("kim", "secret").errorCode(), "TOO_MANY_ATTEMPTS");
}

// Covers a partial edit, a refused edit and a change of address, reading the profile back to see
// what was kept.
TEST_F(ServiceTest, ProfileEditChangesOnlyWhatIsSent) {
    std::string kim = registerUser("kim", "secret", "kim@example.org");
    registerUser("lee", "secret", "lee@example.org");
    // No email is sent, and the stored one must come back unchanged rather than emptied.
    Answer edited = call("account/profile-edit", kim, {{"nickname", "Kimberly"}, {"gender", "female"}});
    ASSERT_TRUE(edited.succeeded()) << edited.body;
    EXPECT_STREQ(edited.json["profile"]["nickname"].GetString(), "Kimberly");
    EXPECT_STREQ(edited.json["profile"]["gender"].GetString(), "female");
    EXPECT_STREQ(edited.json["profile"]["email"].GetString(), "kim@example.org");

    // Pairs a taken address with an acceptable gender, to show that an edit is applied whole or
    // not at all. The capitals check that the comparison ignores case here as well.
    Answer taken = call("account/profile-edit", kim, {{"email", "LEE@example.org"}, {"gender", "male"}});
    EXPECT_EQ(taken.errorCode(), "EXISTING_EMAIL");
    Answer kept = call("account/profile", kim);
    EXPECT_STREQ(kept.json["profile"]["email"].GetString(), "kim@example.org");
    EXPECT_STREQ(kept.json["profile"]["gender"].GetString(), "female") << "a refused edit changes nothing";

    Answer moved = call("account/profile-edit", kim, {{"email", "Kim@New.example"}, {"gender", "other"}});
    ASSERT_TRUE(moved.succeeded());
    // The address comes back in lower case although it was sent with capitals.
    EXPECT_STREQ(moved.json["profile"]["email"].GetString(), "kim@new.example");
    // The nickname from the first edit outlasts both later edits, which did not send one.
    EXPECT_STREQ(moved.json["profile"]["nickname"].GetString(), "Kimberly");
}

} // namespace

} // namespace bq::account::test
