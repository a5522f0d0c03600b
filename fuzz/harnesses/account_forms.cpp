// Every form the account service reads: a POST body for any of its actions (or none), with a
// valid session and game added to some, answered with a reply the game's client can read
// (a JSON object with a boolean "success") and never with a fault of the service's own.
#include <memory>

#include <rapidjson/document.h>

#include "AccountService.h"
#include "AccountStore.h"
#include "FuzzSupport.h"
#include "Secrets.h"
#include "SqliteDatabase.h"
#include "account/ServiceDirectory.h"

using namespace bq::account;

namespace {

// The position is what an input byte selects, so reordering or inserting entries changes the
// action that saved inputs reach.
const char* const kActions[] = {
    "account/register", "account/login-password", "account/login-oauth", "account/connect-oauth",
    "account/disconnect-oauth", "account/check-oauth-connection", "account/profile", "account/profile-edit",
    "game/get-progress", "game/save-progress", "game/update-game-stats", "transaction/fulfill-exchange",
    "transaction/get-unfulfilled-exchanges", "transaction/update-external-exchange", "transaction/reject-exchange",
    "account/none",
};

// Each member is built from the one above it, and destruction runs in reverse, so the service goes
// before its store and the store before its database. Moving the struct leaves the pointed-to
// objects in place.
struct Service {
    std::unique_ptr<SqliteDatabase> database;
    std::unique_ptr<AccountStore> store;
    std::unique_ptr<AccountService> service;
    std::string session;
};

// Built once and shared by every input, so what one request stores is there for the next. The
// scratch folder is created during this set-up and therefore outlives the database at exit.
Service& service() {
    static Service s = [] {
        Service made;
        made.database = std::make_unique<SqliteDatabase>(bq::fuzz::scratchDirectory() + "accounts.db");
        made.store = std::make_unique<AccountStore>(*made.database);
        made.store->createSchema();
        made.store->addGame(kBramblequoxGameId, "Bramblequox");
        ServiceSettings settings;
        PasswordCost cheapest = PasswordCost::minimum();
        settings.passwordOperations = cheapest.operations;
        settings.passwordMemoryBytes = cheapest.memoryBytes;
        settings.hashesAtOnce = 1;
        made.service = std::make_unique<AccountService>(*made.store, settings);
        // Registers the account whose session the inputs borrow, under the game added above; %40
        // is the encoded '@'.
        Reply reply = made.service->handle(
            "account/register", std::string("username=fuzzer&password=secret&email=f%40x.org&game_id=") + kBramblequoxGameId);
        rapidjson::Document json;
        json.Parse(reply.body.c_str());
        BQ_FUZZ_CHECK(json.IsObject() && json.HasMember("session") && json["session"].IsString());
        made.session = json["session"].GetString();
        return made;
    }();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Building the service here keeps a set-up failure from being blamed on the first input.
    service();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bq::fuzz::Input in(data, size);
    // There are 16 actions, so a file ending in a line feed (10) picks "game/update-game-stats".
    const char* action = kActions[in.byte() % (sizeof kActions / sizeof *kActions)];
    const uint8_t extras = in.byte();
    std::string body = in.rest();
    Service& s = service();
    // Bit 0 adds the game and bit 1 the session, so 3 adds both. They go after the input's own
    // fields, which may already hold the same names.
    if (extras & 1) body += std::string(body.empty() ? "" : "&") + "game_id=" + kBramblequoxGameId;
    if (extras & 2) body += "&session=" + s.session;
    Reply reply = s.service->handle(action, body);
    BQ_FUZZ_CHECK(reply.status != 500);
    rapidjson::Document json;
    json.Parse(reply.body.data(), reply.body.size());
    // The object test must precede HasMember(), and HasMember() the lookup, since rapidjson
    // asserts on a wrong type or a missing member.
    BQ_FUZZ_CHECK(!json.HasParseError() && json.IsObject());
    BQ_FUZZ_CHECK(json.HasMember("success") && json["success"].IsBool());
    return 0;
}
