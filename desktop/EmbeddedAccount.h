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

    // Readies the service of `dataDir`/account (making it on the first run): its certificates are
    // made or checked and its port listens on return, so the client can be pointed at it; a
    // request made from then on waits until the service serves. False with `error` when the
    // certificates or the port cannot be had.
    bool start(const std::string& dataDir, std::string& error);
    // The rest of the start (the database, TLS, the threads), in the background. A start that
    // fails there says so on stderr and closes the port: requests are refused from then on.
    void startServing();
    bool isRunning() const; // starting or serving
    // Waits for the background start: true once the service serves, else false with `error`.
    bool waitUntilStarted(std::string& error) const;
    std::string baseUrl() const; // "https://127.0.0.1:PORT/api/1/"
    std::string caFile() const;

private:
    std::unique_ptr<account::AccountServer> server_;
};

// The name of the service's directory under the data directory.
inline constexpr const char* kEmbeddedAccountDir = "account";

// Points the account client where `options` say, starting `embedded` when the run may sign in
// (`signsIn`) and no service is named. A service that cannot start leaves the game offline,
// with a message on stderr: the game itself still runs. The service serves once
// `embedded.startServing()` is called (the host does it once the first frame is shown).
void connectAccountService(const HostOptions& options, bool signsIn, EmbeddedAccount& embedded);

} // namespace bq::desktop
