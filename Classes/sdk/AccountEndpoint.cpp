#include "sdk/AccountEndpoint.h"

#include <utility>

#ifndef BQ_ACCOUNT_LIVE_URL
#define BQ_ACCOUNT_LIVE_URL "https://accounts.bramblequox.example/api/1/"
#endif
#ifndef BQ_ACCOUNT_DEV_URL
#define BQ_ACCOUNT_DEV_URL "https://accounts-dev.bramblequox.example/api/1/"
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
    return endpoint;
}

void setAccountEndpoint(AccountEndpoint endpoint) { current() = std::move(endpoint); }

const AccountEndpoint& accountEndpoint() { return current(); }

}  // namespace VemloxSDK
