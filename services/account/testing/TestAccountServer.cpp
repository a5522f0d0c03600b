/*
 * Gives tests a throwaway account service that removes its own traces. The constructor works in
 * stages: temporary directory, optional PostgreSQL database, service directory, admin handle,
 * server. The first stage that fails leaves its reason in error_ and returns instead of throwing,
 * so the destructor still runs and clears away whatever was made. A null server_ is what marks the
 * object as not ok.
 */
#include "TestAccountServer.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "Database.h"
#include "Secrets.h"
#include "account/ServiceDirectory.h"

namespace bq::account::testing {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // getenv returns null for an unset variable, which std::string cannot be built from, so unset
    // and empty look alike to callers.
    return value ? value : "";
}

} // namespace

ServiceSettings quickSettings() {
    ServiceSettings settings;
    PasswordCost cheapest = PasswordCost::minimum();
    settings.passwordOperations = cheapest.operations;
    settings.passwordMemoryBytes = cheapest.memoryBytes;
    return settings;
}

std::string testClusterUri(const std::string& databaseName) {
    std::string host = environment("BQ_ACCOUNT_TEST_PG_HOST");
    if (host.empty()) return {};
    std::string uri = "postgresql:///" + databaseName + "?host=" + host;
    if (std::string port = environment("BQ_ACCOUNT_TEST_PG_PORT"); !port.empty()) uri += "&port=" + port;
    if (std::string user = environment("BQ_ACCOUNT_TEST_PG_USER"); !user.empty()) uri += "&user=" + user;
    return uri;
}

TestAccountServer::TestAccountServer(ServiceSettings settings) : settings_(std::move(settings)) {
    std::string base = environment("TMPDIR");
    std::string pattern = (std::filesystem::path(base.empty() ? "/tmp" : base) / "bq-account-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so pattern holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) {
        error_ = "cannot make a temporary directory";
        return;
    }
    // Set only once the directory exists, since the destructor deletes whatever dir_ names.
    dir_ = pattern;
    if (std::string cluster = testClusterUri(); !cluster.empty()) {
        try {
            startSecrets();
            databaseName_ = "bq_test_" + newSessionId().substr(0, 16);
            openDatabase(cluster, 1)->run("CREATE DATABASE " + databaseName_);
            database_ = testClusterUri(databaseName_);
        } catch (const std::exception& fault) {
            error_ = fault.what();
            // An empty name tells the destructor that there is no database to drop.
            databaseName_.clear();
            return;
        }
    }
    if (!initServiceDirectory(dir_, database_, error_)) return;
    admin_ = AccountAdmin::open(dir_, database_, error_);
    if (!admin_) return;
    restart();
}

TestAccountServer::~TestAccountServer() {
    // Both go before the DROP, because PostgreSQL refuses to drop a database that still has
    // connections.
    server_.reset();
    admin_.reset();
    if (!databaseName_.empty()) {
        try {
            openDatabase(testClusterUri(), 1)->run("DROP DATABASE IF EXISTS " + databaseName_);
        } catch (const std::exception&) {
            // The cluster is thrown away at the end of the run anyway.
        }
    }
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

bool TestAccountServer::restart() {
    // The old server is gone before the new one starts on the same directory; if that start fails,
    // server_ stays null.
    server_.reset();
    AccountServer::Options options;
    options.dir = dir_;
    options.database = database_;
    options.settings = settings_;
    server_ = AccountServer::start(options, error_);
    return server_ != nullptr;
}

std::string TestAccountServer::baseUrl() const { return server_ ? server_->baseUrl() : std::string(); }

std::string TestAccountServer::caFile() const { return server_ ? server_->caFile() : std::string(); }

std::string TestAccountServer::grant(const std::string& userName, const std::string& package) {
    Grant grant;
    grant.userName = userName;
    grant.package = package;
    std::string ignored;
    return admin_->grant(grant, ignored);
}

} // namespace bq::account::testing
