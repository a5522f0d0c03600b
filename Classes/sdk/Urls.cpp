/*
 * Joins an action path to the live or development base URL, read from the current endpoint
 * settings at each call, so a changed endpoint applies to the next URL.
 */
#include "sdk/Urls.h"

#include "sdk/AccountEndpoint.h"

namespace VemloxSDK {

std::string URLs::BASE_LIVE_SERVER() { return accountEndpoint().liveBaseUrl; }
std::string URLs::BASE_DEV_SERVER() { return accountEndpoint().devBaseUrl; }

std::string UrlExtension::ToURL(const std::string& path, bool useLive) {
    return (useLive ? URLs::BASE_LIVE_SERVER() : URLs::BASE_DEV_SERVER()) + path;
}

}  // namespace VemloxSDK
