#pragma once

#include <string>

namespace VemloxSDK {

// Where the account service lives and which certificate authority vouches for it. The host
// sets this before start-up (the desktop host points it at its embedded service, or at the
// address given on its command line); the client reads it whenever it builds a request.
struct AccountEndpoint {
    std::string liveBaseUrl;  // an HTTPS address whose path ends in "/api/1/"
    std::string devBaseUrl;   // likewise, for the development service
    std::string caFile;       // PEM file the client trusts; empty: the system's store
    bool offline = false;     // no service at all: requests fail with the transport error
    std::string gameId;       // this game's identifier at the service (36 characters)
};

// The build's defaults until a host says otherwise.
AccountEndpoint defaultAccountEndpoint();

void setAccountEndpoint(AccountEndpoint endpoint);
const AccountEndpoint& accountEndpoint();

}  // namespace VemloxSDK
