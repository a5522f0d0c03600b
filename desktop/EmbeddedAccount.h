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

    // Starts the service of `dataDir`/account (making it on the first run). Its certificates are
    // made or checked and its port is open on return; the rest of the start goes on in the
    // background, and a request made meanwhile is answered once it serves. A start that fails
    // there says so on stderr and closes the port: requests are refused from then on. False with
    // `error` when the certificates or the port cannot be had.
    bool start(const std::string& dataDir, std::string& error);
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
// with a message on stderr: the game itself still runs. It does not wait for the service's
// background start.
void connectAccountService(const HostOptions& options, bool signsIn, EmbeddedAccount& embedded);

} // namespace bq::desktop
