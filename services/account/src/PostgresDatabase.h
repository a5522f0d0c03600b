#pragma once
// The shared backend: a PostgreSQL server reached through libpq, with a small pool of
// connections so that the server's threads do not wait on one another.

#include <condition_variable>
#include <mutex>
#include <vector>

#include "Database.h"

struct pg_conn;

namespace bq::account {

struct PostgresLibrary;

class PostgresDatabase : public Database {
public:
    // `uri` is a libpq connection URI; `connections` (at least 1) are opened at once. The client
    // library is loaded by the first store; DatabaseError when it cannot be, or a connection fails.
    PostgresDatabase(const std::string& uri, int connections);
    ~PostgresDatabase() override;
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;

    SqlRows run(const std::string& sql, const std::vector<SqlValue>& values) override;
    std::string serialPrimaryKey() const override { return "BIGSERIAL PRIMARY KEY"; }
    std::string backendName() const override { return "postgresql"; }

private:
    pg_conn* acquire();
    void giveBack(pg_conn* connection);

    const PostgresLibrary& pq_;
    std::string uri_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<pg_conn*> idle_;
    std::vector<pg_conn*> all_;
};

} // namespace bq::account
