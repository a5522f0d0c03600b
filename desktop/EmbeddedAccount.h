#pragma once
// Where the game's account client goes. With no --account-url, the host runs the account
// service itself: in-process, on a free loopback port, with its directory (certificates and
// SQLite database) under the data directory, so a fresh install can register and sign in with
// nothing else running. --account-url/--account-ca name a deployed service instead, and
// --offline (or a run that never signs in: bots, replays, benchmarks) uses none.

#include <memory>
#include <string>

namespace bq::account {
class AccountServer;
}

namespace bq::desktop {

struct HostOptions;

class EmbeddedAccount {
public:
    EmbeddedAccount();
    ~EmbeddedAccount(); // stops the service
    EmbeddedAccount(const EmbeddedAccount&) = delete;
    EmbeddedAccount& operator=(const EmbeddedAccount&) = delete;

    // Starts the service of `dataDir`/account (making it on the first run). False with `error`.
    bool start(const std::string& dataDir, std::string& error);
    bool isRunning() const { return server_ != nullptr; }
    std::string baseUrl() const; // "https://127.0.0.1:PORT/api/1/"
    std::string caFile() const;

private:
    std::unique_ptr<account::AccountServer> server_;
};

// The name of the service's directory under the data directory.
inline constexpr const char* kEmbeddedAccountDir = "account";

// Points the account client where `options` say, starting `embedded` when the run may sign in
// (`signsIn`) and no service is named. A service that cannot start leaves the game offline,
// with a message on stderr: the game itself still runs.
void connectAccountService(const HostOptions& options, bool signsIn, EmbeddedAccount& embedded);

} // namespace bq::desktop
