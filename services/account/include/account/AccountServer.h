#pragma once
// The account service over HTTPS: every action as a form POST below /api/1/, on a pool of
// threads. Start it from a service directory made by initServiceDirectory.

#include <functional>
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
        // Run first by the start, on its thread (making the database, say). False with the error.
        std::function<bool(std::string& error)> prepare;
        // Told on the start's thread when the start fails (not when it is stopped).
        std::function<void(const std::string& error)> failed;
    };

    enum class State {
        STARTING, // listening; connections wait in the backlog until the service serves
        SERVING,
        STOPPING,
        STOPPED,
        FAILED,   // the start failed: the socket is closed, connections are refused
    };

    // Opens the store and listens; returns once connections are accepted. nullptr with
    // `error` when the store, the certificate or the address cannot be had.
    static std::unique_ptr<AccountServer> start(const Options& options, std::string& error);
    // Listens at once and does the rest of the start (`prepare`, the store, the TLS context, the
    // threads) on a thread of its own: port(), baseUrl() and caFile() hold on return, and a
    // client may connect straight away (it is answered once the service serves, or refused when
    // the start fails). nullptr with `error` only when the address cannot be had.
    static std::unique_ptr<AccountServer> startInBackground(const Options& options, std::string& error);
    // The same in two calls: openPort() listens and starts nothing (connections wait in the
    // backlog; a stop only closes the socket), startServing() begins the rest in the background.
    static std::unique_ptr<AccountServer> openPort(const Options& options, std::string& error);
    void startServing(); // once; nothing after a stop
    ~AccountServer(); // stops
    AccountServer(const AccountServer&) = delete;
    AccountServer& operator=(const AccountServer&) = delete;

    State state() const;
    // Waits for the start to end (once it has begun: startServing): true once the service
    // serves, false with `error` when the start failed or the server was stopped first.
    bool waitUntilStarted(std::string& error) const;

    int port() const;
    // "https://HOST:PORT/api/1/", what the game's client takes as its base URL.
    std::string baseUrl() const;
    // The authority the client must trust for this server.
    std::string caFile() const;
    // Stops accepting, finishes the requests in hand; while starting, waits for the step in
    // hand (none takes long) and starts nothing more. Called by the destructor too.
    void stop();

private:
    struct Running;
    explicit AccountServer(std::unique_ptr<Running> running);
    std::unique_ptr<Running> running_;
};

} // namespace bq::account
