// [Service][Exchanges] granted packages, listed, fulfilled exactly once, rejected, revoked.

#include "ServiceClient.h"

namespace bq::account::test {

namespace {

// Follows an exchange from an operator's grant, which makes it pending, to the fulfil, reject or
// revoke that settles it for good. The operator's side goes through server and the player's
// through call with a session; both work on the same stored exchange, so what one side settles the
// other finds already processed. An account has to be registered before anything is granted to it.
// The last test covers purchases reported from outside, which need no grant and are told apart by
// their transaction id.
TEST_F(ServiceTest, UnfulfilledListHasTheTypesTheListReaderNeeds) {
    std::string kim = registerUser("kim");
    registerUser("lee");
    Answer none = call("transaction/get-unfulfilled-exchanges", kim);
    ASSERT_TRUE(none.succeeded()) << none.body;
    ASSERT_TRUE(none.json["exchanges"].IsArray()) << "the client relies on the array being there";
    EXPECT_EQ(none.json["exchanges"].Size(), 0u);

    // The order of these two grants matters: the list is expected to give them back in the order
    // they were made.
    std::string first = server->grant("kim", kPackage2);
    std::string second = server->grant("kim", "com.tarnwix.bramblequox.packagecoin4");
    // A pending exchange for somebody else; if the list were not limited to the session's account,
    // its size below would be 3 and not 2.
    ASSERT_FALSE(server->grant("lee", kPackage2).empty());
    ASSERT_FALSE(first.empty());

    Answer answer = call("transaction/get-unfulfilled-exchanges", kim);
    ASSERT_TRUE(answer.succeeded());
    const auto& list = answer.json["exchanges"];
    // A fatal check, because the lines below index both entries, which is not allowed beyond the
    // end of a RapidJSON array.
    ASSERT_EQ(list.Size(), 2u) << "only kim's";
    EXPECT_STREQ(list[0]["transaction_id"].GetString(), first.c_str());
    EXPECT_STREQ(list[1]["transaction_id"].GetString(), second.c_str());
    EXPECT_STREQ(list[0]["exchange_option_identifier"].GetString(), kPackage2);
    EXPECT_STREQ(list[0]["exchange_option_type"].GetString(), "Package");
    // The list must carry a whole number here, written as 1, while the reply to a fulfil must
    // carry 1.0. RapidJSON keeps the two apart: IsInt() is false for 1.0 and IsDouble() is false
    // for 1.
    EXPECT_TRUE(list[0]["quantity"].IsInt());
    EXPECT_EQ(list[0]["quantity"].GetInt(), 1);
    EXPECT_TRUE(list[0]["kuvret_value"].IsNumber());
    EXPECT_TRUE(list[0]["is_free"].IsBool()) << "a string does not count for the list reader";
    // The length of a UUID in text form: 32 hexadecimal digits and 4 hyphens, like the made-up id
    // in the test of unknown ids.
    EXPECT_EQ(first.size(), 36u);
}

TEST_F(ServiceTest, FulfilSucceedsOnceAndAnswersTheExchangeAsTheSingleReaderNeeds) {
    std::string kim = registerUser("kim");
    std::string id = server->grant("kim", kPackage2);
    Answer answer = call("transaction/fulfill-exchange", kim, {{"transaction_id", id}});
    ASSERT_TRUE(answer.succeeded()) << answer.body;
    const auto& exchange = answer.json["exchange"];
    ASSERT_TRUE(exchange.IsObject());
    EXPECT_STREQ(exchange["transaction_id"].GetString(), id.c_str());
    EXPECT_STREQ(exchange["exchange_option_identifier"].GetString(), kPackage2);
    EXPECT_STREQ(exchange["exchange_option_type"].GetString(), "Package");
    // The single reader takes numbers only when they are floating point.
    ASSERT_TRUE(exchange["quantity"].IsDouble());
    EXPECT_EQ(exchange["quantity"].GetDouble(), 1.0);
    ASSERT_TRUE(exchange["kuvret_value"].IsDouble());
    EXPECT_TRUE(exchange["is_free"].IsBool());

    // It left the list; every later fulfil or reject is refused.
    EXPECT_EQ(call("transaction/get-unfulfilled-exchanges", kim).json["exchanges"].Size(), 0u);
    // Both actions are tried because each of them settles an exchange, and neither may act on one
    // that is settled already.
    for (const char* action : {"transaction/fulfill-exchange", "transaction/reject-exchange"}) {
        SCOPED_TRACE(action);
        Answer again = call(action, kim, {{"transaction_id", id}});
        EXPECT_FALSE(again.succeeded());
        EXPECT_EQ(again.errorCode(), "TRANSACTION_ALREADY_PROCESSED");
    }
}

// Sends 24 fulfils of the same exchange at once, so that they compete for the step from pending to
// fulfilled. Looking up the state and then writing it as two separate steps could let two of them
// through, and the package would be handed out twice.
TEST_F(ServiceTest, ManyConcurrentFulfilsOfOneExchangeGiveExactlyOneSuccess) {
    std::string kim = registerUser("kim");
    constexpr int kClients = 24;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each round needs a new grant, since the exchange of the round before is settled; three
        // rounds give the requests more chances to collide.
        std::string id = server->grant("kim", kPackage2);
        std::vector<std::string> outcomes = postAtOnce(kClients, "transaction/fulfill-exchange", [&](int) {
            return Fields{{"session", kim}, {"game_id", kGame}, {"transaction_id", id}};
        });
        int successes = 0;
        for (const auto& outcome : outcomes) {
            if (outcome == "success") {
                ++successes;
            } else {
                // Each client that did not win must get exactly this code, so a dropped connection
                // or an internal error fails the test too. With 24 clients that means 1 success
                // and 23 of these.
                EXPECT_EQ(outcome, "TRANSACTION_ALREADY_PROCESSED");
            }
        }
        EXPECT_EQ(successes, 1);
    }
}

TEST_F(ServiceTest, ExchangesOfOthersAndUnknownIdsAreInvalid) {
    std::string kim = registerUser("kim");
    std::string lee = registerUser("lee");
    std::string leesExchange = server->grant("lee", kPackage2);
    // The unknown id, lee's real one and the empty one must all get the same code, so kim cannot
    // tell from the answer whether an exchange of somebody else exists.
    for (const std::string& id : {std::string("00000000-0000-4000-8000-000000000000"), leesExchange, std::string("")}) {
        SCOPED_TRACE("id '" + id + "'");
        for (const char* action : {"transaction/fulfill-exchange", "transaction/reject-exchange"}) {
            Answer answer = call(action, kim, {{"transaction_id", id}});
            EXPECT_EQ(answer.errorCode(), "INVALID_TRANSACTION_ID") << action;
        }
    }
    // Kim's attempts left lee's exchange pending.
    Answer mine = call("transaction/fulfill-exchange", lee, {{"transaction_id", leesExchange}});
    EXPECT_TRUE(mine.succeeded()) << mine.body;
}

TEST_F(ServiceTest, RejectSettlesAnExchangeWithoutFulfillingIt) {
    std::string kim = registerUser("kim");
    std::string id = server->grant("kim", kPackage2);
    Answer rejected = call("transaction/reject-exchange", kim, {{"transaction_id", id}});
    ASSERT_TRUE(rejected.succeeded()) << rejected.body;
    EXPECT_STREQ(rejected.json["exchange"]["transaction_id"].GetString(), id.c_str());
    EXPECT_EQ(call("transaction/fulfill-exchange", kim, {{"transaction_id", id}}).errorCode(),
              "TRANSACTION_ALREADY_PROCESSED");
    // With false the operator's list includes settled exchanges; with true it holds just the
    // pending ones, and this one would be absent.
    auto all = server->admin().list("kim", false);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].state, "rejected");
}

TEST_F(ServiceTest, OperatorGrantsListsAndRevokes) {
    std::string kim = registerUser("kim");
    std::string error;
    // After the user and the package come the game, left empty here and accepted so, then quantity
    // 2, kuvret_value 5 and the free flag. The values differ from those of a plain grant, so a
    // field that was dropped or swapped shows up in the list below.
    Grant grant{"kim", "com.tarnwix.bramblequox.packagecoin3", "", 2, 5, true};
    std::string id = server->admin().grant(grant, error);
    ASSERT_FALSE(id.empty()) << error;
    std::string other = server->grant("KIM", kPackage2);
    ASSERT_FALSE(other.empty()) << "an operator may type a name in any case, as the player may";
    EXPECT_EQ(server->admin().list("Kim", true).size(), 2u);

    // What the operator asked for arrives as such.
    Answer list = call("transaction/get-unfulfilled-exchanges", kim);
    ASSERT_EQ(list.json["exchanges"].Size(), 2u);
    EXPECT_EQ(list.json["exchanges"][0]["quantity"].GetInt(), 2);
    EXPECT_EQ(list.json["exchanges"][0]["kuvret_value"].GetInt(), 5);
    EXPECT_TRUE(list.json["exchanges"][0]["is_free"].GetBool());

    ASSERT_TRUE(server->admin().revoke(id, error)) << error;
    // Revoking works only on a pending exchange, so a second try fails, as it does below for a
    // fulfilled exchange and for an unknown id.
    EXPECT_FALSE(server->admin().revoke(id, error)) << "a revoked exchange cannot be revoked again";
    EXPECT_EQ(call("transaction/fulfill-exchange", kim, {{"transaction_id", id}}).errorCode(),
              "TRANSACTION_ALREADY_PROCESSED");
    ASSERT_TRUE(call("transaction/fulfill-exchange", kim, {{"transaction_id", other}}).succeeded());
    EXPECT_FALSE(server->admin().revoke(other, error)) << "a fulfilled exchange stays fulfilled";
    EXPECT_FALSE(server->admin().revoke("no-such-id", error));

    EXPECT_TRUE(server->admin().list("kim", true).empty());
    // An empty name lists the exchanges of every account. They come in the order granted, so the
    // revoked one is first and the fulfilled one second.
    auto all = server->admin().list("", false);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].state, "revoked");
    EXPECT_EQ(all[1].state, "fulfilled");

    // Grants are refused for unknown accounts, packages that are no identifiers, unknown games.
    const Grant refused[] = {{"nobody", kPackage2, "", 1, 0, false},
                             {"kim", "two words", "", 1, 0, false},
                             {"kim", kPackage2, "no-such-game", 1, 0, false},
                             {"kim", kPackage2, "", 0, 0, false}};
    // The last row differs from an acceptable grant only in its quantity of 0, so at least one
    // package has to be granted.
    for (const Grant& bad : refused) {
        // Cleared each time, so that a reason left over from the row before cannot satisfy the
        // check that this refusal gives one.
        error.clear();
        EXPECT_TRUE(server->admin().grant(bad, error).empty()) << bad.userName << " " << bad.package;
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(ServiceTest, ExternalExchangesAreRecordedOncePerTransaction) {
    std::string kim = registerUser("kim");
    // The id is chosen by the caller and not by a grant, so it is the only thing by which a
    // repeated report of the same purchase can be recognised.
    Fields purchase = {{"transaction_id", "store-order-1"}, {"exchange_option_identifier", kPackage2}};
    ASSERT_TRUE(call("transaction/update-external-exchange", kim, purchase).succeeded());
    EXPECT_EQ(call("transaction/update-external-exchange", kim, purchase).errorCode(), "TRANSACTION_ALREADY_PROCESSED");
    // The field is present but empty, which gets a code of its own; a request that lacks the field
    // altogether is refused as BAD_REQUEST.
    EXPECT_EQ(call("transaction/update-external-exchange", kim,
                   {{"transaction_id", ""}, {"exchange_option_identifier", kPackage2}})
                  .errorCode(),
              "INVALID_TRANSACTION_ID");
}

} // namespace

} // namespace bq::account::test
