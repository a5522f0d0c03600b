/*
 * Runs SQL statements on a PostgreSQL server through a fixed pool of connections opened by the
 * constructor. A call to run turns its values into text, borrows a connection, executes, copies
 * the result out and hands the connection back, also when it throws. Threads share only the idle
 * list, guarded by mutex_; a borrowed connection belongs to one thread until it is returned.
 */
#include "PostgresDatabase.h"
#include "PostgresLibrary.h"

#include <cstdio>
#include <cstdlib>

namespace bq::account {

namespace {

// libpq wants `$1`, `$2`...; our statements say `?` (never inside a literal).
std::string numberedPlaceholders(const std::string& sql) {
    // Numbers follow the order of appearance: "a = ? AND b = ?" becomes "a = $1 AND b = $2", so
    // the n-th value of run binds to the n-th question mark.
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 1;
    for (char c : sql) {
        if (c == '?') {
            out += '$';
            out += std::to_string(next++);
        } else {
            out += c;
        }
    }
    return out;
}

// libpq ends its messages with a newline, trimmed here so the reason fits inside a longer message.
// A null connection means libpq could not even allocate one.
std::string connectionError(const PostgresLibrary& pq, pg_conn* connection) {
    std::string reason = connection ? pq.errorMessage(connection) : "out of memory";
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    return reason;
}

// Turns a failed load into an exception, since pq_ is a reference and cannot be left unset.
const PostgresLibrary& loadLibrary() {
    std::string error;
    const PostgresLibrary* library = postgresLibrary(error);
    if (!library) throw DatabaseError("postgresql: " + error);
    return *library;
}

pg_conn* connect(const PostgresLibrary& pq, const std::string& uri) {
    pg_conn* connection = pq.connectdb(uri.c_str());
    if (!connection || pq.status(connection) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before finish frees it.
        std::string reason = connectionError(pq, connection);
        pq.finish(connection);
        throw DatabaseError("postgresql: cannot connect: " + reason);
    }
    // Notices (such as "relation already exists, skipping") are not errors; keep them off stderr.
    pq.setNoticeProcessor(connection, [](void*, const char*) {}, nullptr);
    return connection;
}

} // namespace

// pq_ is declared first and therefore ready before any connection is opened. At least one
// connection is needed, or acquire would wait for ever.
PostgresDatabase::PostgresDatabase(const std::string& uri, int connections) : pq_(loadLibrary()), uri_(uri) {
    if (connections < 1) connections = 1;
    try {
        for (int i = 0; i < connections; ++i) all_.push_back(connect(pq_, uri_));
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the connections
        // opened so far are closed here.
        for (pg_conn* connection : all_) pq_.finish(connection);
        throw;
    }
    idle_ = all_;
}

PostgresDatabase::~PostgresDatabase() {
    // Closes by all_, which keeps every connection whether idle or lent; no run may still be in
    // progress.
    for (pg_conn* connection : all_) pq_.finish(connection);
}

pg_conn* PostgresDatabase::acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits without a time limit: with 2 connections, a third concurrent run sleeps here until
    // giveBack wakes it.
    available_.wait(lock, [this] { return !idle_.empty(); });
    pg_conn* connection = idle_.back();
    idle_.pop_back();
    return connection;
}

void PostgresDatabase::giveBack(pg_conn* connection) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(connection);
    }
    // Notified after the lock is released, so the woken thread does not block on the mutex at
    // once.
    available_.notify_one();
}

SqlRows PostgresDatabase::run(const std::string& sql, const std::vector<SqlValue>& values) {
    // Sized once and never grown, because pointers holds addresses into these strings until the
    // statement has run.
    std::vector<std::string> texts(values.size());
    std::vector<const char*> pointers(values.size(), nullptr);
    std::vector<int> lengths(values.size(), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        if (const auto* number = std::get_if<std::int64_t>(&values[i])) {
            texts[i] = std::to_string(*number);
        } else if (const auto* real = std::get_if<double>(&values[i])) {
            char buffer[64];
            // 17 significant digits bring any double back unchanged; 0.1 is sent as
            // 0.10000000000000001.
            std::snprintf(buffer, sizeof buffer, "%.17g", *real);
            texts[i] = buffer;
        } else if (const auto* text = std::get_if<std::string>(&values[i])) {
            texts[i] = *text;
        } else {
            // The pointer stays null, which is how libpq is told of an SQL NULL.
            continue; // NULL
        }
        pointers[i] = texts[i].c_str();
        lengths[i] = static_cast<int>(texts[i].size());
    }
    const std::string statement = numberedPlaceholders(sql);

    pg_conn* connection = acquire();
    struct GiveBack {
        PostgresDatabase* pool;
        pg_conn* connection;
        ~GiveBack() { pool->giveBack(connection); }
    } giveBack{this, connection};

    // A connection the server dropped is re-opened once before the statement fails.
    if (pq_.status(connection) != CONNECTION_OK) pq_.reset(connection);
    PGresult* result = pq_.execParams(connection, statement.c_str(), static_cast<int>(values.size()), nullptr,
                                    pointers.data(), lengths.data(), nullptr, 0);
    // Declared after giveBack and so destroyed before it: the result is freed while the connection
    // is still ours. PQclear accepts null.
    struct Clear {
        const PostgresLibrary& pq;
        PGresult* result;
        ~Clear() { pq.clear(result); }
    } clear{pq_, result};
    // A null result carries no status of its own and is treated as a fatal error, with the reason
    // read from the connection instead.
    ExecStatusType status = result ? pq_.resultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        std::string reason = result ? pq_.resultErrorMessage(result) : connectionError(pq_, connection);
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        throw DatabaseError("postgresql: " + reason);
    }

    SqlRows rows;
    int count = pq_.ntuples(result);
    int columns = pq_.nfields(result);
    rows.rows.reserve(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
        std::vector<std::optional<std::string>> row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (pq_.getisnull(result, r, c)) {
                row.emplace_back(std::nullopt);
            } else {
                // Built with the explicit length, and only after the null check, because libpq
                // returns an empty string for a NULL too.
                row.emplace_back(std::string(pq_.getvalue(result, r, c), static_cast<size_t>(pq_.getlength(result, r, c))));
            }
        }
        rows.rows.push_back(std::move(row));
    }
    const char* affected = pq_.cmdTuples(result);
    // Statements that count no rows, such as CREATE TABLE, give an empty text and so 0.
    rows.changed = (affected && *affected) ? std::strtoll(affected, nullptr, 10) : 0;
    return rows;
}

} // namespace bq::account
