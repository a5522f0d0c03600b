/*
 * Carries out operator commands directly on the service's database, without going through a
 * running server. open() readies libsodium and the schema and hands out the object that the other
 * calls need. Those check their input, fold user names to lower case as registration does, and
 * turn the store's outcomes into error texts. Only open() catches exceptions; whatever is thrown
 * in the other calls reaches the caller.
 */
#include "account/AccountAdmin.h"

#include <chrono>
#include <filesystem>

#include "AccountRules.h"
#include "AccountStore.h"
#include "Replies.h"
#include "Secrets.h"
#include "account/ServiceDirectory.h"

namespace bq::account {

namespace {

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Store product identifiers: letters, digits, '.', '_' and '-'.
bool isPackageName(const std::string& name) {
    // 128 characters pass, 129 do not. The ranges below are spelled out so that the locale has no
    // say: "coin_2" passes, "coin 2" fails on its space.
    if (name.empty() || name.size() > 128) return false;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

} // namespace

std::unique_ptr<AccountAdmin> AccountAdmin::open(const std::string& dir, const std::string& database,
                                                 std::string& error) {
    if (!startSecrets()) {
        error = "libsodium cannot start";
        return nullptr;
    }
    const std::string location = databaseLocation(dir, database);
    // Operator commands work on a service made by init; they never create a database of their own.
    if (database.empty() && !std::filesystem::exists(location)) {
        error = "there is no service in " + dir + " (make one with bq-account init)";
        return nullptr;
    }
    try {
        // The constructor is private, so std::make_unique can't reach it. One connection is enough
        // for one command at a time.
        std::unique_ptr<AccountAdmin> admin(new AccountAdmin(openDatabase(location, 1)));
        // Run on each open, as the server does at its start, before a command touches a table.
        admin->store_->createSchema();
        return admin;
    } catch (const std::exception& fault) {
        error = fault.what();
        return nullptr;
    }
}

// database_ is declared before store_ and so is built first, which the dereference needs;
// destruction runs the other way. Keep that order in the header.
AccountAdmin::AccountAdmin(std::unique_ptr<Database> database)
    : database_(std::move(database)), store_(std::make_unique<AccountStore>(*database_)) {}

// Defaulted here because the header only forward-declares Database and AccountStore, and
// unique_ptr needs the complete types to delete them.
AccountAdmin::~AccountAdmin() = default;

std::string AccountAdmin::grant(const Grant& grant, std::string& error) {
    if (!isPackageName(grant.package)) {
        error = "\"" + grant.package + "\" is not a package identifier";
        return {};
    }
    if (grant.quantity < 1) {
        error = "the quantity must be at least 1";
        return {};
    }
    ExchangeRecord record;
    record.transactionId = newTransactionId();
    record.userName = lowerCase(grant.userName); // names are kept as the game sends them
    record.gameId = grant.gameId.empty() ? kBramblequoxGameId : grant.gameId;
    record.optionType = 1;
    record.optionIdentifier = grant.package;
    record.tokenValue = grant.tokens;
    record.quantity = grant.quantity;
    record.isFree = grant.isFree;
    record.createdAt = secondsNow();
    // Tested ahead of the grant, because any outcome but Done is reported below as a missing
    // account.
    if (!store_->isKnownGame(record.gameId)) {
        error = "the game " + record.gameId + " is not known";
        return {};
    }
    if (store_->grantExchange(record) != Outcome::Done) {
        error = "there is no account \"" + grant.userName + "\"";
        return {};
    }
    return record.transactionId;
}

std::vector<ExchangeListing> AccountAdmin::list(const std::string& userName, bool pendingOnly) {
    std::vector<ExchangeListing> listings;
    for (const auto& record : store_->listExchanges(lowerCase(userName), pendingOnly)) {
        // Filled by position, so the order must follow ExchangeListing's fields. Quantity and
        // tokens are both 64-bit integers: swapped, they would still compile.
        listings.push_back({record.transactionId, record.userName, record.gameId, record.optionIdentifier,
                            record.quantity, record.tokenValue, record.isFree, exchangeStateName(record.state),
                            record.createdAt});
    }
    return listings;
}

bool AccountAdmin::revoke(const std::string& transactionId, std::string& error) {
    // The store decides and changes the state in one call. Outcomes other than the two named are
    // reported as an unknown exchange.
    switch (store_->revokeExchange(transactionId, secondsNow())) {
    case Outcome::Done: return true;
    case Outcome::AlreadyProcessed: error = "the exchange " + transactionId + " was settled already"; return false;
    default: error = "there is no exchange " + transactionId; return false;
    }
}

bool AccountAdmin::bindOAuth(const std::string& service, const std::string& token, const std::string& userName,
                             std::string& error) {
    if (service != "none" && service != "facebook") {
        error = "the service must be \"none\" or \"facebook\"";
        return false;
    }
    if (token.empty()) {
        error = "the token is empty";
        return false;
    }
    // Store calls get the digest, not the token, so every lookup must digest the token the same
    // way.
    const std::string digest = secretDigest(token);
    // Comes before the account is looked up: the identity stays registered even when the binding
    // below is refused.
    store_->registerIdentity(service, digest);
    if (userName.empty()) return true;
    std::optional<Account> account = store_->accountByName(lowerCase(userName));
    if (!account) {
        error = "there is no account \"" + userName + "\"";
        return false;
    }
    std::int64_t owner = 0;
    // Repeating a binding that already stands succeeds here, without asking bindIdentity. `owner`
    // is read only after Done.
    if (store_->identityAccount(service, digest, owner) == Outcome::Done && owner == account->id) return true;
    switch (store_->bindIdentity(service, digest, account->id)) {
    case Outcome::Done: return true;
    case Outcome::TakenByOther: error = "the identity belongs to another account"; return false;
    default: error = "the account \"" + userName + "\" has a " + service + " identity already"; return false;
    }
}

bool AccountAdmin::addGame(const std::string& id, const std::string& name, std::string& error) {
    // grant() reads an empty game id as Bramblequox, so a game registered under one could not be
    // named there.
    if (id.empty()) {
        error = "the game id is empty";
        return false;
    }
    store_->addGame(id, name);
    return true;
}

} // namespace bq::account
