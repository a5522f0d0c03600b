/*
 * Keeps one process-wide set of account service settings, filled on first use from compiled-in
 * defaults that a build can override by defining the macros.
 */
#include "sdk/AccountEndpoint.h"

#include <utility>

#ifndef BQ_ACCOUNT_LIVE_URL
#define BQ_ACCOUNT_LIVE_URL "https://accounts.bramblequox.example/api/1/"
#endif
#ifndef BQ_ACCOUNT_DEV_URL
#define BQ_ACCOUNT_DEV_URL "https://accounts-dev.bramblequox.example/api/1/"
#endif

#ifndef BQ_ACCOUNT_GAME_ID
#define BQ_ACCOUNT_GAME_ID "8f3c2a71-5d4e-4b9a-a6c1-2e7f90b4d853"
#endif

namespace VemloxSDK {

namespace {
AccountEndpoint& current() {
    static AccountEndpoint endpoint = defaultAccountEndpoint();
    return endpoint;
}
}  // namespace

AccountEndpoint defaultAccountEndpoint() {
    AccountEndpoint endpoint;
    endpoint.liveBaseUrl = BQ_ACCOUNT_LIVE_URL;
    endpoint.devBaseUrl = BQ_ACCOUNT_DEV_URL;
    endpoint.gameId = BQ_ACCOUNT_GAME_ID;
    return endpoint;
}

// Replaces the whole object, so a caller that changes one member starts from
// defaultAccountEndpoint() to keep the rest. References from accountEndpoint() then show the new
// values.
void setAccountEndpoint(AccountEndpoint endpoint) { current() = std::move(endpoint); }

const AccountEndpoint& accountEndpoint() { return current(); }

}  // namespace VemloxSDK
