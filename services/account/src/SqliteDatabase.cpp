/*
 * Runs SQL statements on one SQLite connection, one at a time under mutex_. Each distinct
 * statement text is prepared once and kept; run binds the values, steps through the rows, copies
 * them out as text and resets the statement for its next use. Errors are thrown as DatabaseError.
 */
#include "SqliteDatabase.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

namespace bq::account {

namespace {

// sqlite3_errmsg describes the latest call on the connection, so this must come right after the
// one that failed.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw DatabaseError("sqlite: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

} // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) {
    // The file holds password hashes: a new one is made readable by its owner only (SQLite gives
    // its journal files the same permissions). Made here rather than through the umask, which is
    // the whole process's.
    if (path != ":memory:") {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        // With O_EXCL an existing file gives -1 and keeps its permissions. That is no error here;
        // real trouble with the path is reported by the open below.
        if (fd >= 0) ::close(fd);
    }
    // NOMUTEX turns off SQLite's own locking of the connection, so its use by several threads
    // rests on mutex_ in run.
    int opened = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
    if (opened != SQLITE_OK) {
        std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // SQLite usually hands out a handle even when opening fails, and it must be closed. The
        // reason is copied first because it belongs to the handle.
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("sqlite: cannot open " + path + ": " + reason);
    }
    // Operator commands may write while the server runs: wait for the lock instead of failing.
    sqlite3_busy_timeout(db_, 5000);
    char* error = nullptr;
    // Foreign keys are a setting of the connection, not of the file, and must be turned on at each
    // open.
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", nullptr,
                     nullptr, &error) != SQLITE_OK) {
        std::string reason = error ? error : "unknown";
        sqlite3_free(error);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("sqlite: cannot set up " + path + ": " + reason);
    }
}

SqliteDatabase::~SqliteDatabase() {
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    for (auto& entry : statements_) sqlite3_finalize(entry.second);
    sqlite3_close(db_);
}

// Call with mutex_ held. The SQL text is the key, so values belong in placeholders; text built
// with values in it would add an entry for each one.
sqlite3_stmt* SqliteDatabase::prepared(const std::string& sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
        fail(db_, "cannot prepare \"" + sql + "\"");
    }
    statements_.emplace(sql, statement);
    return statement;
}

SqlRows SqliteDatabase::run(const std::string& sql, const std::vector<SqlValue>& values) {
    std::lock_guard<std::mutex> lock(mutex_);
    sqlite3_stmt* statement = prepared(sql);
    // A cached statement must be reset before it is bound again. Declared after the lock, this
    // runs while the lock is still held, also when fail throws.
    struct Reset {
        sqlite3_stmt* statement;
        ~Reset() {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    } reset{statement};

    for (size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers its parameters from 1.
        int index = static_cast<int>(i + 1);
        int bound = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&values[i])) {
            bound = sqlite3_bind_int64(statement, index, *number);
        } else if (const auto* real = std::get_if<double>(&values[i])) {
            bound = sqlite3_bind_double(statement, index, *real);
        } else if (const auto* text = std::get_if<std::string>(&values[i])) {
            // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
            bound = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else {
            bound = sqlite3_bind_null(statement, index);
        }
        if (bound != SQLITE_OK) fail(db_, "cannot bind value " + std::to_string(index));
    }

    SqlRows result;
    for (;;) {
        int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) fail(db_, "statement failed");
        std::vector<std::optional<std::string>> row;
        int columns = sqlite3_column_count(statement);
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
                row.emplace_back(std::nullopt);
            } else {
                // The text is asked for before the byte count, since the conversion decides the
                // length: an integer 42 becomes "42", 2 bytes.
                const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row.emplace_back(std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, c))));
            }
        }
        result.rows.push_back(std::move(row));
    }
    // sqlite3_changes keeps the count of the last writing statement. Without the check, a SELECT
    // after a DELETE of 3 rows would report 3.
    result.changed = sqlite3_stmt_readonly(statement) ? 0 : sqlite3_changes(db_);
    return result;
}

} // namespace bq::account
