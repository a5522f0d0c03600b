/*
 * Keeps accounts, sessions, sign-in attempts, game data, exchanges and OAuth identities in SQL
 * tables. No method opens a transaction; races are settled inside single statements, by unique
 * keys, ON CONFLICT and conditions in WHERE, and RETURNING shows whether a row was written. Where
 * nothing was written, a second query may find out why, and the answer becomes an Outcome.
 * createSchema must run before the other methods, and the caller supplies the current time.
 */
#include "AccountStore.h"

namespace bq::account {

namespace {

using Values = std::vector<SqlValue>;

// The email column is UNIQUE, which admits many NULLs but a single empty string. Without this the
// second account with no address would be refused.
SqlValue textOrNull(const std::string& text) { return text.empty() ? SqlValue{} : SqlValue{text}; }

// readAccount reads these columns by position, so both must change together.
const char* kAccountColumns =
    "id, username, password_hash, email, nickname, gender, vip, country_code, tokens, free_balance";

Account readAccount(const SqlRows& rows, size_t r) {
    Account account;
    account.id = rows.integer(r, 0);
    account.userName = rows.text(r, 1);
    account.passwordHash = rows.text(r, 2);
    account.email = rows.text(r, 3);
    account.nickName = rows.text(r, 4);
    account.gender = static_cast<int>(rows.integer(r, 5));
    account.vip = static_cast<int>(rows.integer(r, 6));
    account.countryCode = rows.text(r, 7);
    account.tokens = rows.real(r, 8);
    account.freeBalance = rows.real(r, 9);
    return account;
}

// The aliases are part of the list: a query that uses it must name exchanges e and accounts a. The
// order is the one readExchange counts on.
const char* kExchangeColumns =
    "e.transaction_id, a.username, e.game_id, e.option_type, e.option_identifier, e.token_value, e.quantity, "
    "e.is_free, e.state, e.created_at, e.processed_at";

// An unrecognised name becomes Pending in the record only; the queries compare the stored text
// itself.
ExchangeState stateFromName(const std::string& name) {
    if (name == "fulfilled") return ExchangeState::Fulfilled;
    if (name == "rejected") return ExchangeState::Rejected;
    if (name == "revoked") return ExchangeState::Revoked;
    return ExchangeState::Pending;
}

ExchangeRecord readExchange(const SqlRows& rows, size_t r) {
    ExchangeRecord record;
    record.transactionId = rows.text(r, 0);
    record.userName = rows.text(r, 1);
    record.gameId = rows.text(r, 2);
    record.optionType = static_cast<int>(rows.integer(r, 3));
    record.optionIdentifier = rows.text(r, 4);
    record.tokenValue = rows.integer(r, 5);
    record.quantity = rows.integer(r, 6);
    record.isFree = rows.integer(r, 7) != 0;
    record.state = stateFromName(rows.text(r, 8));
    record.createdAt = rows.integer(r, 9);
    record.processedAt = rows.integer(r, 10);
    return record;
}

} // namespace

// These names are stored in exchanges.state, and some queries spell them out, so a change here
// must reach the SQL and the existing rows too.
const char* exchangeStateName(ExchangeState state) {
    switch (state) {
    case ExchangeState::Pending: return "pending";
    case ExchangeState::Fulfilled: return "fulfilled";
    case ExchangeState::Rejected: return "rejected";
    case ExchangeState::Revoked: return "revoked";
    }
    return "pending";
}

// The order matters, as later tables refer to games and accounts. IF NOT EXISTS lets this run
// again, but a column changed here does not reach a table that already exists.
void AccountStore::createSchema() {
    const std::string serial = db_.serialPrimaryKey();
    // Deleting an account takes its sessions, progress, statistics and exchanges with it, while an
    // OAuth identity stays behind without an owner. failed_sign_ins does not refer to accounts, so
    // attempts on names that do not exist can be counted as well.
    const std::vector<std::string> statements = {
        "CREATE TABLE IF NOT EXISTS games (id TEXT PRIMARY KEY, name TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS accounts (id " + serial +
            ", username TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, email TEXT UNIQUE, nickname TEXT,"
            " gender INTEGER NOT NULL DEFAULT 2, vip INTEGER NOT NULL DEFAULT 0, country_code TEXT,"
            " tokens DOUBLE PRECISION NOT NULL DEFAULT 0, free_balance DOUBLE PRECISION NOT NULL DEFAULT 0,"
            " referral_code TEXT, created_at BIGINT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS sessions (digest TEXT PRIMARY KEY,"
            " account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, expires_at BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions(expires_at)",
        "CREATE TABLE IF NOT EXISTS failed_sign_ins (username TEXT PRIMARY KEY, failures INTEGER NOT NULL,"
            " last_failure_at BIGINT NOT NULL, locked_until BIGINT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS progress (account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
            " game_id TEXT NOT NULL REFERENCES games(id), data TEXT NOT NULL, meta TEXT NOT NULL,"
            " updated_at BIGINT NOT NULL, PRIMARY KEY (account_id, game_id))",
        "CREATE TABLE IF NOT EXISTS game_stats (account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
            " game_id TEXT NOT NULL REFERENCES games(id), stats TEXT NOT NULL, updated_at BIGINT NOT NULL,"
            " PRIMARY KEY (account_id, game_id))",
        "CREATE TABLE IF NOT EXISTS exchanges (id " + serial + ", transaction_id TEXT NOT NULL UNIQUE,"
            " account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
            " game_id TEXT NOT NULL REFERENCES games(id), option_type INTEGER NOT NULL, option_identifier TEXT NOT NULL,"
            " token_value BIGINT NOT NULL, quantity BIGINT NOT NULL, is_free INTEGER NOT NULL, state TEXT NOT NULL,"
            " created_at BIGINT NOT NULL, processed_at BIGINT NOT NULL DEFAULT 0)",
        "CREATE INDEX IF NOT EXISTS exchanges_by_account ON exchanges(account_id, game_id, state)",
        "CREATE TABLE IF NOT EXISTS external_exchanges (game_id TEXT NOT NULL REFERENCES games(id),"
            " transaction_id TEXT NOT NULL, account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
            " option_identifier TEXT NOT NULL, created_at BIGINT NOT NULL, PRIMARY KEY (game_id, transaction_id))",
        "CREATE TABLE IF NOT EXISTS oauth_identities (provider TEXT NOT NULL, digest TEXT NOT NULL,"
            " account_id BIGINT REFERENCES accounts(id) ON DELETE SET NULL, PRIMARY KEY (provider, digest))",
    };
    for (const auto& statement : statements) db_.run(statement);
}

// Adding a known id again changes its name and leaves the rows that refer to it alone.
void AccountStore::addGame(const std::string& id, const std::string& name) {
    db_.run("INSERT INTO games (id, name) VALUES (?, ?) ON CONFLICT (id) DO UPDATE SET name = excluded.name",
            {id, name});
}

bool AccountStore::isKnownGame(const std::string& id) {
    return !db_.run("SELECT 1 FROM games WHERE id = ?", {id}).empty();
}

// Sets account.id on Done and leaves the account as it was otherwise. vip, tokens and free balance
// start at 0 whatever the caller's account holds.
Outcome AccountStore::createAccount(Account& account, std::int64_t now) {
    // The unique keys decide a race between two registrations; the look-ups only name the cause.
    SqlRows inserted = db_.run(
        "INSERT INTO accounts (username, password_hash, email, nickname, gender, vip, country_code, created_at)"
        " VALUES (?, ?, ?, ?, ?, 0, ?, ?) ON CONFLICT DO NOTHING RETURNING id",
        {account.userName, account.passwordHash, textOrNull(account.email), account.nickName,
         static_cast<std::int64_t>(account.gender), account.countryCode, now});
    if (!inserted.empty()) {
        account.id = inserted.integer(0, 0);
        return Outcome::Done;
    }
    // ON CONFLICT names no column, so a clash of name or email ends here without a row. If both
    // clash, the name is reported.
    if (accountByName(account.userName)) return Outcome::UserNameTaken;
    return Outcome::EmailTaken;
}

std::optional<Account> AccountStore::accountByName(const std::string& userName) {
    SqlRows rows = db_.run(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE username = ?", {userName});
    if (rows.empty()) return std::nullopt;
    return readAccount(rows, 0);
}

std::optional<Account> AccountStore::accountById(std::int64_t id) {
    SqlRows rows = db_.run(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id = ?", {id});
    if (rows.empty()) return std::nullopt;
    return readAccount(rows, 0);
}

// An absent value, like an empty email, is bound as NULL, and COALESCE then keeps the column as it
// is. An empty nickname is a value and is written.
Outcome AccountStore::editProfile(std::int64_t accountId, const std::optional<std::string>& email,
                                  const std::optional<std::string>& nickName, std::optional<int> gender) {
    // Answers the usual clash without a database error. The id test lets an account send its own
    // address again.
    if (email && !email->empty()) {
        SqlRows other = db_.run("SELECT 1 FROM accounts WHERE email = ? AND id <> ?", {*email, accountId});
        if (!other.empty()) return Outcome::EmailTaken;
    }
    try {
        db_.run("UPDATE accounts SET email = COALESCE(?, email), nickname = COALESCE(?, nickname),"
                " gender = COALESCE(?, gender)"
                " WHERE id = ?",
                {email ? textOrNull(*email) : SqlValue{}, nickName ? SqlValue{*nickName} : SqlValue{},
                 gender ? SqlValue{static_cast<std::int64_t>(*gender)} : SqlValue{}, accountId});
    } catch (const DatabaseError&) {
        // Another account took the address between the look-up and the update.
        if (email && !db_.run("SELECT 1 FROM accounts WHERE email = ? AND id <> ?", {*email, accountId}).empty()) {
            return Outcome::EmailTaken;
        }
        // The failure had another cause than the address, so the caller must see it.
        throw;
    }
    return Outcome::Done;
}

// A digest that is already there breaks the primary key, so the insert fails instead of handing an
// existing session to another account.
void AccountStore::createSession(const std::string& digest, std::int64_t accountId, std::int64_t expiresAt) {
    db_.run("INSERT INTO sessions (digest, account_id, expires_at) VALUES (?, ?, ?)", {digest, accountId, expiresAt});
}

// A session ends at the very second of expires_at: with 1000 it is accepted at 999 and refused at
// 1000. deleteExpiredSessions tests the exact opposite, so it removes no session that would still
// be accepted here.
std::optional<std::int64_t> AccountStore::sessionAccount(const std::string& digest, std::int64_t now) {
    SqlRows rows = db_.run("SELECT account_id FROM sessions WHERE digest = ? AND expires_at > ?", {digest, now});
    if (rows.empty()) return std::nullopt;
    return rows.integer(0, 0);
}

void AccountStore::deleteExpiredSessions(std::int64_t now) {
    db_.run("DELETE FROM sessions WHERE expires_at <= ?", {now});
}

// Gives 0 for a name without a row. The time may also lie in the past, so compare it with the
// present.
std::int64_t AccountStore::signInLockedUntil(const std::string& userName) {
    SqlRows rows = db_.run("SELECT locked_until FROM failed_sign_ins WHERE username = ?", {userName});
    return rows.empty() ? 0 : rows.integer(0, 0);
}

// Counts the attempt as a failure at once, so that parallel attempts each use up one;
// clearFailedSignIns takes the count back. With 3 allowed, a window of 900 and a lock of 60,
// attempts at 100, 110 and 120 are all granted, and the third sets the lock to 180. One at 130 is
// refused with 180. One at 180 is granted, but the run goes on, so the count becomes 4 and the
// lock moves to 240.
AccountStore::SignInClaim AccountStore::claimSignInAttempt(const std::string& userName, std::int64_t now,
                                                           int allowed, std::int64_t windowSeconds,
                                                           std::int64_t lockSeconds) {
    // One upsert that changes nothing while the name is locked: the row lock (PostgreSQL) or the
    // single writer (SQLite) orders concurrent attempts, and each sees the count of the one before.
    const std::int64_t lockEnd = now + lockSeconds;
    // A last failure before this time ends the run, and the count restarts at 1; one exactly at
    // this time still belongs to it.
    const std::int64_t runStart = now - windowSeconds;
    // The right-hand sides of SET see the old row, so the new count must be worked out a second
    // time for locked_until. The placeholders are positional, which is why runStart, allowed,
    // lockEnd and now are bound twice; keep the list in step with the text.
    SqlRows rows = db_.run(
        "INSERT INTO failed_sign_ins (username, failures, last_failure_at, locked_until)"
        " VALUES (?, 1, ?, CASE WHEN 1 >= CAST(? AS BIGINT) THEN CAST(? AS BIGINT) ELSE 0 END)"
        " ON CONFLICT (username) DO UPDATE SET"
        " failures = CASE WHEN failed_sign_ins.last_failure_at < ? THEN 1 ELSE failed_sign_ins.failures + 1 END,"
        " locked_until = CASE WHEN (CASE WHEN failed_sign_ins.last_failure_at < ? THEN 1"
        "   ELSE failed_sign_ins.failures + 1 END) >= ? THEN ? ELSE failed_sign_ins.locked_until END,"
        " last_failure_at = excluded.last_failure_at"
        " WHERE failed_sign_ins.locked_until <= ?"
        " RETURNING locked_until",
        {userName, now, static_cast<std::int64_t>(allowed), lockEnd, runStart, runStart,
         static_cast<std::int64_t>(allowed), lockEnd, now});
    // The second value may be 0 or the end of an earlier lock, since the update keeps the old
    // locked_until below the limit.
    if (!rows.empty()) return {true, rows.integer(0, 0)};
    // The WHERE held the update back because the name is locked. If the row is cleared before this
    // look-up, the time comes back as 0.
    return {false, signInLockedUntil(userName)};
}

// Removing the row lifts a lock too, and the next attempt starts again at 1.
void AccountStore::clearFailedSignIns(const std::string& userName) {
    db_.run("DELETE FROM failed_sign_ins WHERE username = ?", {userName});
}

// The second test matters when the lock is longer than the window: the last failure is then old
// while the lock still runs, and deleting the row would end it early.
void AccountStore::deleteStaleSignInAttempts(std::int64_t before, std::int64_t now) {
    db_.run("DELETE FROM failed_sign_ins WHERE last_failure_at < ? AND locked_until <= ?", {before, now});
}

// Replaces data and meta as a whole; the last writer wins.
void AccountStore::saveProgress(std::int64_t accountId, const std::string& gameId, const std::string& data,
                                const std::string& meta, std::int64_t now) {
    db_.run("INSERT INTO progress (account_id, game_id, data, meta, updated_at) VALUES (?, ?, ?, ?, ?)"
            " ON CONFLICT (account_id, game_id) DO UPDATE SET data = excluded.data, meta = excluded.meta,"
            " updated_at = excluded.updated_at",
            {accountId, gameId, data, meta, now});
}

std::optional<std::pair<std::string, std::string>> AccountStore::progress(std::int64_t accountId,
                                                                          const std::string& gameId) {
    SqlRows rows = db_.run("SELECT data, meta FROM progress WHERE account_id = ? AND game_id = ?", {accountId, gameId});
    if (rows.empty()) return std::nullopt;
    return std::make_pair(rows.text(0, 0), rows.text(0, 1));
}

void AccountStore::saveStats(std::int64_t accountId, const std::string& gameId, const std::string& stats,
                             std::int64_t now) {
    db_.run("INSERT INTO game_stats (account_id, game_id, stats, updated_at) VALUES (?, ?, ?, ?)"
            " ON CONFLICT (account_id, game_id) DO UPDATE SET stats = excluded.stats, updated_at = excluded.updated_at",
            {accountId, gameId, stats, now});
}

// No value means that nothing was saved, which differs from a saved empty text.
std::optional<std::string> AccountStore::stats(std::int64_t accountId, const std::string& gameId) {
    SqlRows rows = db_.run("SELECT stats FROM game_stats WHERE account_id = ? AND game_id = ?", {accountId, gameId});
    if (rows.empty()) return std::nullopt;
    return rows.text(0, 0);
}

// The SELECT turns the user name into the account id within the insert, so an unknown name yields
// no row and Unknown. A transaction id used before is not absorbed: the unique key makes the
// statement fail. The state and processing time in the record are ignored; a grant starts as
// pending.
Outcome AccountStore::grantExchange(const ExchangeRecord& record) {
    SqlRows rows = db_.run(
        "INSERT INTO exchanges (transaction_id, account_id, game_id, option_type, option_identifier, token_value,"
        " quantity, is_free, state, created_at)"
        " SELECT CAST(? AS TEXT), id, CAST(? AS TEXT), CAST(? AS INTEGER), CAST(? AS TEXT), CAST(? AS BIGINT),"
        " CAST(? AS BIGINT), CAST(? AS INTEGER), 'pending', CAST(? AS BIGINT) FROM accounts WHERE username = ?"
        " RETURNING transaction_id",
        {record.transactionId, record.gameId, static_cast<std::int64_t>(record.optionType), record.optionIdentifier,
         record.tokenValue, record.quantity, static_cast<std::int64_t>(record.isFree ? 1 : 0), record.createdAt,
         record.userName});
    return rows.empty() ? Outcome::Unknown : Outcome::Done;
}

std::vector<ExchangeRecord> AccountStore::pendingExchanges(std::int64_t accountId, const std::string& gameId) {
    SqlRows rows = db_.run(std::string("SELECT ") + kExchangeColumns +
                               " FROM exchanges e JOIN accounts a ON a.id = e.account_id"
                               " WHERE e.account_id = ? AND e.game_id = ? AND e.state = 'pending'"
                               " ORDER BY e.id",
                           {accountId, gameId});
    std::vector<ExchangeRecord> records;
    for (size_t r = 0; r < rows.rows.size(); ++r) records.push_back(readExchange(rows, r));
    return records;
}

// The account and game are part of the match, so another player's exchange gives Unknown, just
// like one that does not exist. record is then left untouched.
Outcome AccountStore::settleExchange(const std::string& transactionId, std::int64_t accountId,
                                     const std::string& gameId, ExchangeState to, std::int64_t now,
                                     ExchangeRecord& record) {
    // The state test inside the update is what makes a fulfil exactly-once: a second update of
    // the same row finds it no longer pending and changes nothing.
    SqlRows changed = db_.run("UPDATE exchanges SET state = ?, processed_at = ?"
                              " WHERE transaction_id = ? AND account_id = ? AND game_id = ? AND state = 'pending'"
                              " RETURNING transaction_id",
                              {std::string(exchangeStateName(to)), now, transactionId, accountId, gameId});
    // Read after the update, so the record shows the state that holds now, which need not be the
    // one asked for. If an exchange was fulfilled at 500, a reject at 600 gives AlreadyProcessed
    // with Fulfilled and 500.
    SqlRows rows = db_.run(std::string("SELECT ") + kExchangeColumns +
                               " FROM exchanges e JOIN accounts a ON a.id = e.account_id"
                               " WHERE e.transaction_id = ? AND e.account_id = ? AND e.game_id = ?",
                           {transactionId, accountId, gameId});
    if (rows.empty()) return Outcome::Unknown;
    record = readExchange(rows, 0);
    return changed.empty() ? Outcome::AlreadyProcessed : Outcome::Done;
}

// An empty user name lists the exchanges of all accounts; the name is bound twice for that test.
std::vector<ExchangeRecord> AccountStore::listExchanges(const std::string& userName, bool pendingOnly) {
    std::string sql = std::string("SELECT ") + kExchangeColumns +
                      " FROM exchanges e JOIN accounts a ON a.id = e.account_id WHERE (? = '' OR a.username = ?)";
    if (pendingOnly) sql += " AND e.state = 'pending'";
    sql += " ORDER BY e.id";
    SqlRows rows = db_.run(sql, {userName, userName});
    std::vector<ExchangeRecord> records;
    for (size_t r = 0; r < rows.rows.size(); ++r) records.push_back(readExchange(rows, r));
    return records;
}

// Matches by transaction id alone, without the account and game that settleExchange asks for. A
// fulfilled or rejected exchange stays as it is and gives AlreadyProcessed.
Outcome AccountStore::revokeExchange(const std::string& transactionId, std::int64_t now) {
    SqlRows changed = db_.run("UPDATE exchanges SET state = 'revoked', processed_at = ?"
                              " WHERE transaction_id = ? AND state = 'pending' RETURNING transaction_id",
                              {now, transactionId});
    if (!changed.empty()) return Outcome::Done;
    return db_.run("SELECT 1 FROM exchanges WHERE transaction_id = ?", {transactionId}).empty()
               ? Outcome::Unknown
               : Outcome::AlreadyProcessed;
}

// The key is game and transaction id together: two games may use the same id, but within one game
// the second report gives AlreadyProcessed, even from another account.
Outcome AccountStore::recordExternalExchange(std::int64_t accountId, const std::string& gameId,
                                             const std::string& transactionId, const std::string& optionIdentifier,
                                             std::int64_t now) {
    SqlRows rows = db_.run("INSERT INTO external_exchanges (game_id, transaction_id, account_id, option_identifier,"
                           " created_at) VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING RETURNING transaction_id",
                           {gameId, transactionId, accountId, optionIdentifier, now});
    return rows.empty() ? Outcome::AlreadyProcessed : Outcome::Done;
}

// Creates the identity without an owner, and leaves the owner of an existing one in place.
// bindIdentity only updates rows, so this must come before it.
void AccountStore::registerIdentity(const std::string& provider, const std::string& digest) {
    db_.run("INSERT INTO oauth_identities (provider, digest) VALUES (?, ?) ON CONFLICT DO NOTHING", {provider, digest});
}

Outcome AccountStore::bindIdentity(const std::string& provider, const std::string& digest, std::int64_t accountId) {
    // An account that has an identity of this provider gets no second one. The answer is
    // TakenByOther if the offered identity belongs to someone else, and otherwise AlreadyBound,
    // even when that identity is free or not registered.
    if (hasIdentity(accountId, provider)) {
        std::int64_t owner = 0;
        if (identityAccount(provider, digest, owner) == Outcome::Done && owner != accountId && owner != 0) {
            return Outcome::TakenByOther;
        }
        return Outcome::AlreadyBound;
    }
    // The NULL test lets one of two competing accounts win; the other finds an owner and changes
    // nothing.
    SqlRows bound = db_.run("UPDATE oauth_identities SET account_id = ?"
                            " WHERE provider = ? AND digest = ? AND account_id IS NULL RETURNING provider",
                            {accountId, provider, digest});
    if (!bound.empty()) return Outcome::Done;
    std::int64_t owner = 0;
    if (identityAccount(provider, digest, owner) == Outcome::Unknown) return Outcome::Unknown;
    return owner == accountId ? Outcome::AlreadyBound : Outcome::TakenByOther;
}

// Done says that the identity is registered, not that it has an owner; bindIdentity treats an
// owner of 0 as none. On Unknown, accountId keeps its old value.
Outcome AccountStore::identityAccount(const std::string& provider, const std::string& digest, std::int64_t& accountId) {
    SqlRows rows = db_.run("SELECT account_id FROM oauth_identities WHERE provider = ? AND digest = ?", {provider, digest});
    if (rows.empty()) return Outcome::Unknown;
    accountId = rows.integer(0, 0);
    return Outcome::Done;
}

// Only the owner's id matches, so an identity held by another account gives Unknown. The row stays
// and can be bound again without registerIdentity.
Outcome AccountStore::unbindIdentity(const std::string& provider, const std::string& digest, std::int64_t accountId) {
    SqlRows rows = db_.run("UPDATE oauth_identities SET account_id = NULL"
                           " WHERE provider = ? AND digest = ? AND account_id = ? RETURNING provider",
                           {provider, digest, accountId});
    return rows.empty() ? Outcome::Unknown : Outcome::Done;
}

bool AccountStore::hasIdentity(std::int64_t accountId, const std::string& provider) {
    return !db_.run("SELECT 1 FROM oauth_identities WHERE account_id = ? AND provider = ?", {accountId, provider})
                .empty();
}

} // namespace bq::account
