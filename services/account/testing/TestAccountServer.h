#pragma once
// A real account service for tests: a fresh service directory in a temporary directory, the
// server on a free loopback port, cheap password hashes, and an operator handle to grant
// exchanges. When BQ_ACCOUNT_TEST_PG_HOST is set (a PostgreSQL socket directory, with
// BQ_ACCOUNT_TEST_PG_PORT and BQ_ACCOUNT_TEST_PG_USER), each server gets a fresh database in
// that cluster instead of a SQLite file, and drops it when it stops.
//
//     bq::account::testing::TestAccountServer server;
//     VemloxSDK::AccountEndpoint endpoint{server.baseUrl(), server.baseUrl(), server.caFile()};
//     std::string id = server.grant("kim", "com.tarnwix.bramblequox.packagecoin2");

#include <memory>
#include <string>

#include "account/AccountAdmin.h"
#include "account/AccountServer.h"
#include "account/ServiceSettings.h"

namespace bq::account::testing {

// Production settings with the cheapest password hash.
ServiceSettings quickSettings();

class TestAccountServer {
public:
    explicit TestAccountServer(ServiceSettings settings = quickSettings());
    ~TestAccountServer();
    TestAccountServer(const TestAccountServer&) = delete;
    TestAccountServer& operator=(const TestAccountServer&) = delete;

    // False when the server could not start; error() says why.
    bool ok() const { return server_ != nullptr; }
    const std::string& error() const { return error_; }

    std::string baseUrl() const;    // "https://127.0.0.1:PORT/api/1/"
    std::string caFile() const;
    const std::string& dir() const { return dir_; }
    const std::string& database() const { return database_; } // empty for SQLite
    std::string backend() const { return database_.empty() ? "sqlite" : "postgresql"; }
    AccountAdmin& admin() { return *admin_; }

    // Holds a package for `userName`; the transaction id, empty when it failed.
    std::string grant(const std::string& userName, const std::string& package);

    // Stops the server and starts it again on the same directory and database (a new port).
    bool restart();

private:
    ServiceSettings settings_;
    std::string dir_;
    std::string database_;
    std::string databaseName_;
    std::string error_;
    std::unique_ptr<AccountServer> server_;
    std::unique_ptr<AccountAdmin> admin_;
};

// The URI of the test cluster's maintenance database, or empty when none is configured.
std::string testClusterUri(const std::string& databaseName = "postgres");

} // namespace bq::account::testing
