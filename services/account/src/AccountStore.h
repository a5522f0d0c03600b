#pragma once
// What the service keeps, written once over the storage interface: games, accounts, sessions,
// failed sign-ins, progress, statistics, exchanges and OAuth identities. Every method is one
// statement or a short sequence whose outcome does not depend on a race (conflicts are settled
// by unique keys and by conditional updates, never by a read followed by a write).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Database.h"

namespace bq::account {

struct Account {
    std::int64_t id = 0;
    std::string userName;
    std::string passwordHash;
    std::string email;        // empty when none was given
    std::string nickName;
    int gender = 2;           // 0 male, 1 female, 2 other
    int vip = 0;              // 0 none, 1 standard, 2 gold
    std::string countryCode;
    double tokens = 0;        // paid token balance
    double freeBalance = 0;
};

enum class ExchangeState { Pending, Fulfilled, Rejected, Revoked };
const char* exchangeStateName(ExchangeState state);

struct ExchangeRecord {
    std::string transactionId;
    std::string userName;     // the account it is held for
    std::string gameId;
    int optionType = 1;       // 0 credit, 1 package
    std::string optionIdentifier;
    std::int64_t tokenValue = 0;
    std::int64_t quantity = 1;
    bool isFree = false;
    ExchangeState state = ExchangeState::Pending;
    std::int64_t createdAt = 0;   // seconds since the epoch
    std::int64_t processedAt = 0; // 0 while pending
};

enum class Outcome {
    Done,
    UserNameTaken,
    EmailTaken,
    Unknown,          // no such record (for this account)
    AlreadyProcessed, // the exchange left the pending state before
    TakenByOther,     // the OAuth identity belongs to another account
    AlreadyBound,     // the identity, or one of its provider, is on this account already
};

class AccountStore {
public:
    explicit AccountStore(Database& database) : db_(database) {}

    // Creates every table that is missing; harmless on a store made before.
    void createSchema();
    Database& database() { return db_; }

    void addGame(const std::string& id, const std::string& name);
    bool isKnownGame(const std::string& id);

    // Fills `account.id` on success; UserNameTaken or EmailTaken otherwise.
    Outcome createAccount(Account& account, std::int64_t now);
    std::optional<Account> accountByName(const std::string& userName);
    std::optional<Account> accountById(std::int64_t id);
    // Changes what is given (an empty optional keeps the field); EmailTaken when another
    // account has that address.
    Outcome editProfile(std::int64_t accountId, const std::optional<std::string>& email,
                        const std::optional<std::string>& nickName, std::optional<int> gender);

    void createSession(const std::string& digest, std::int64_t accountId, std::int64_t expiresAt);
    // The account of a session that has not expired at `now`.
    std::optional<std::int64_t> sessionAccount(const std::string& digest, std::int64_t now);
    void deleteExpiredSessions(std::int64_t now);

    // Sign-in attempts per user name: the time until which sign-ins are refused (0: none).
    std::int64_t signInLockedUntil(const std::string& userName);
    // Counts one attempt before its password is checked, in one statement, so that concurrent
    // guesses cannot all pass the test of the lock first. A run of attempts ends after
    // `windowSeconds` without one; from the `allowed`-th on, sign-ins stay refused for
    // `lockSeconds`. Nothing is counted while refused. A success clears the count.
    struct SignInClaim {
        bool mayTry = false;
        std::int64_t lockedUntil = 0; // the lock's end, now or after this attempt (0: none)
    };
    SignInClaim claimSignInAttempt(const std::string& userName, std::int64_t now, int allowed,
                                   std::int64_t windowSeconds, std::int64_t lockSeconds);
    void clearFailedSignIns(const std::string& userName);
    // Forgets runs of attempts that ended before `before` and hold no lock any more.
    void deleteStaleSignInAttempts(std::int64_t before, std::int64_t now);

    void saveProgress(std::int64_t accountId, const std::string& gameId, const std::string& data,
                      const std::string& meta, std::int64_t now);
    // Data and meta of the last upload, or nullopt when the account never saved for the game.
    std::optional<std::pair<std::string, std::string>> progress(std::int64_t accountId, const std::string& gameId);
    void saveStats(std::int64_t accountId, const std::string& gameId, const std::string& stats, std::int64_t now);
    std::optional<std::string> stats(std::int64_t accountId, const std::string& gameId);

    // Stores a new pending exchange for `record.userName`; Unknown when there is no such account.
    Outcome grantExchange(const ExchangeRecord& record);
    std::vector<ExchangeRecord> pendingExchanges(std::int64_t accountId, const std::string& gameId);
    // Moves a pending exchange of this account and game to `to` in one conditional update, so
    // of any number of concurrent calls exactly one returns Done. The record is filled with the
    // exchange whenever it exists.
    Outcome settleExchange(const std::string& transactionId, std::int64_t accountId, const std::string& gameId,
                           ExchangeState to, std::int64_t now, ExchangeRecord& record);
    // Every exchange (of one user when `userName` is not empty), oldest first.
    std::vector<ExchangeRecord> listExchanges(const std::string& userName, bool pendingOnly);
    // Withdraws a pending exchange (operator); AlreadyProcessed once it was settled.
    Outcome revokeExchange(const std::string& transactionId, std::int64_t now);

    // A purchase the game made elsewhere, once per game and transaction id.
    Outcome recordExternalExchange(std::int64_t accountId, const std::string& gameId, const std::string& transactionId,
                                   const std::string& optionIdentifier, std::int64_t now);

    // OAuth identities are stored by provider and token digest. An operator registers one (and
    // may bind it at once); a player may connect a registered, unbound identity to his account.
    void registerIdentity(const std::string& provider, const std::string& digest);
    Outcome bindIdentity(const std::string& provider, const std::string& digest, std::int64_t accountId);
    // Unknown when the identity was never registered; `accountId` 0 when it is not bound.
    Outcome identityAccount(const std::string& provider, const std::string& digest, std::int64_t& accountId);
    Outcome unbindIdentity(const std::string& provider, const std::string& digest, std::int64_t accountId);
    bool hasIdentity(std::int64_t accountId, const std::string& provider);

private:
    Database& db_;
};

} // namespace bq::account
