#pragma once
// The account service over HTTPS: every action as a form POST below /api/1/, on a pool of
// threads. Start it from a service directory made by initServiceDirectory.

#include <memory>
#include <string>

#include "account/ServiceSettings.h"

namespace bq::account {

class AccountServer {
public:
    struct Options {
        std::string dir;             // the service directory
        std::string database;        // empty: the directory's SQLite file
        std::string host = "127.0.0.1";
        int port = 0;                // 0: a free port, see port()
        std::string certificateFile; // empty: the directory's server certificate and key
        std::string keyFile;
        ServiceSettings settings;
    };

    // Opens the store and listens; returns once connections are accepted. nullptr with
    // `error` when the store, the certificate or the address cannot be had.
    static std::unique_ptr<AccountServer> start(const Options& options, std::string& error);
    ~AccountServer(); // stops
    AccountServer(const AccountServer&) = delete;
    AccountServer& operator=(const AccountServer&) = delete;

    int port() const;
    // "https://HOST:PORT/api/1/", what the game's client takes as its base URL.
    std::string baseUrl() const;
    // The authority the client must trust for this server.
    std::string caFile() const;
    // Stops accepting, finishes the requests in hand. Called by the destructor too.
    void stop();

private:
    struct Running;
    explicit AccountServer(std::unique_ptr<Running> running);
    std::unique_ptr<Running> running_;
};

} // namespace bq::account
