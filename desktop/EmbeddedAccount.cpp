#include "EmbeddedAccount.h"

#include <cstdio>
#include <filesystem>

#include "DesktopHost.h"
#include "account/AccountServer.h"
#include "account/ServiceDirectory.h"
#include "sdk/AccountEndpoint.h"

namespace bq::desktop {

namespace {

void reportPlayingOffline(const std::string& error) {
    std::fprintf(stderr, "bramblequox: the account service could not start (%s); playing offline\n", error.c_str());
}

} // namespace

EmbeddedAccount::EmbeddedAccount() = default;
EmbeddedAccount::~EmbeddedAccount() = default;

bool EmbeddedAccount::start(const std::string& dataDir, std::string& error) {
    const std::string dir = (std::filesystem::path(dataDir) / kEmbeddedAccountDir).string();
    // The client reads the authority on its first request, which may come at once: it is made
    // (on the first run) or checked here, before the client is pointed at the service.
    if (!account::initServiceCertificates(dir, error)) return false;
    account::AccountServer::Options options;
    options.dir = dir;
    options.host = "127.0.0.1";
    options.port = 0;
    // One player on this machine: the game's client sends one request at a time, so two threads
    // (each started with the service and joined at the end of the game), one password hash at a
    // time.
    options.settings.threads = 2;
    options.settings.hashesAtOnce = 1;
    options.settings.databaseConnections = 1;
    options.prepare = [dir](std::string& fault) { return account::initServiceDatabase(dir, "", fault); };
    options.failed = reportPlayingOffline;
    server_ = account::AccountServer::openPort(options, error);
    return server_ != nullptr;
}

void EmbeddedAccount::startServing() {
    if (server_) server_->startServing();
}

bool EmbeddedAccount::isRunning() const {
    if (!server_) return false;
    const account::AccountServer::State state = server_->state();
    return state == account::AccountServer::State::STARTING || state == account::AccountServer::State::SERVING;
}

bool EmbeddedAccount::waitUntilStarted(std::string& error) const {
    if (!server_) {
        error = "the service was not started";
        return false;
    }
    return server_->waitUntilStarted(error);
}

std::string EmbeddedAccount::baseUrl() const { return server_ ? server_->baseUrl() : std::string(); }

std::string EmbeddedAccount::caFile() const { return server_ ? server_->caFile() : std::string(); }

void connectAccountService(const HostOptions& options, bool signsIn, EmbeddedAccount& embedded) {
    VemloxSDK::AccountEndpoint endpoint = VemloxSDK::defaultAccountEndpoint();
    if (!options.accountUrl.empty()) {
        endpoint.liveBaseUrl = endpoint.devBaseUrl = options.accountUrl;
        endpoint.caFile = options.accountCa;
    } else if (options.offline || !signsIn) {
        endpoint.offline = true;
    } else {
        std::string error;
        if (embedded.start(options.dataDir, error)) {
            endpoint.liveBaseUrl = endpoint.devBaseUrl = embedded.baseUrl();
            endpoint.caFile = embedded.caFile();
        } else {
            reportPlayingOffline(error);
            endpoint.offline = true;
        }
    }
    VemloxSDK::setAccountEndpoint(std::move(endpoint));
}

} // namespace bq::desktop
