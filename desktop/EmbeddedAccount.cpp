#include "EmbeddedAccount.h"

#include <cstdio>
#include <filesystem>

#include "DesktopHost.h"
#include "account/AccountServer.h"
#include "account/ServiceDirectory.h"
#include "sdk/AccountEndpoint.h"

namespace bq::desktop {

EmbeddedAccount::EmbeddedAccount() = default;
EmbeddedAccount::~EmbeddedAccount() = default;

bool EmbeddedAccount::start(const std::string& dataDir, std::string& error) {
    const std::string dir = (std::filesystem::path(dataDir) / kEmbeddedAccountDir).string();
    if (!account::initServiceDirectory(dir, "", error)) return false;
    account::AccountServer::Options options;
    options.dir = dir;
    options.host = "127.0.0.1";
    options.port = 0;
    // One player on this machine: a few connections, one password hash at a time.
    options.settings.threads = 8;
    options.settings.hashesAtOnce = 1;
    options.settings.databaseConnections = 1;
    server_ = account::AccountServer::start(options, error);
    return server_ != nullptr;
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
            std::fprintf(stderr, "bramblequox: the account service could not start (%s); playing offline\n",
                         error.c_str());
            endpoint.offline = true;
        }
    }
    VemloxSDK::setAccountEndpoint(std::move(endpoint));
}

} // namespace bq::desktop
