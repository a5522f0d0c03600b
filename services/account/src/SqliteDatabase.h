#pragma once
// The embedded backend: one SQLite file in write-ahead-log mode, shared by the server's threads
// through one connection (statements are short; the password hashing happens outside).

#include <map>
#include <mutex>

#include "Database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bq::account {

class SqliteDatabase : public Database {
public:
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    SqlRows run(const std::string& sql, const std::vector<SqlValue>& values) override;
    std::string serialPrimaryKey() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
    std::string backendName() const override { return "sqlite"; }

private:
    sqlite3_stmt* prepared(const std::string& sql);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

} // namespace bq::account
