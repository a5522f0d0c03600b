#pragma once
// The operator's side of a service: grants, lists and revokes exchanges, registers OAuth
// identities and games, straight on the service's database (the server may be running).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bq::account {

class AccountStore;
class Database;

struct ExchangeListing {
    std::string transactionId;
    std::string userName;
    std::string gameId;
    std::string package;
    std::int64_t quantity = 1;
    std::int64_t tokens = 0;
    bool isFree = false;
    std::string state; // "pending", "fulfilled", "rejected" or "revoked"
    std::int64_t createdAt = 0;
};

struct Grant {
    std::string userName;
    std::string package;   // a store product identifier, such as "com.tarnwix.bramblequox.packagecoin2"
    std::string gameId;    // empty: Bramblequox
    std::int64_t quantity = 1;
    std::int64_t tokens = 0;
    bool isFree = false;
};

class AccountAdmin {
public:
    // Opens the database of the directory (or `database` when given); nullptr with `error`.
    static std::unique_ptr<AccountAdmin> open(const std::string& dir, const std::string& database, std::string& error);
    ~AccountAdmin();
    AccountAdmin(const AccountAdmin&) = delete;
    AccountAdmin& operator=(const AccountAdmin&) = delete;

    // The new exchange's transaction id, or empty with `error`.
    std::string grant(const Grant& grant, std::string& error);
    std::vector<ExchangeListing> list(const std::string& userName, bool pendingOnly);
    bool revoke(const std::string& transactionId, std::string& error);
    // Registers the identity as genuine; with a user name also binds it to that account.
    bool bindOAuth(const std::string& service, const std::string& token, const std::string& userName,
                   std::string& error);
    bool addGame(const std::string& id, const std::string& name, std::string& error);

private:
    AccountAdmin(std::unique_ptr<Database> database);
    std::unique_ptr<Database> database_;
    std::unique_ptr<AccountStore> store_;
};

} // namespace bq::account
