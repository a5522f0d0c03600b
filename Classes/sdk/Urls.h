#pragma once
// Where the account service's actions live: the two base URLs (settings the host gives through
// AccountEndpoint) and the action paths appended to them.

#include <string>

namespace VemloxSDK {

namespace URLs {

// The configured base URLs, each an HTTPS address ending in "/api/1/".
std::string BASE_LIVE_SERVER();
std::string BASE_DEV_SERVER();

inline constexpr const char* ACTION_REGISTER = "account/register";
inline constexpr const char* ACTION_LOGIN = "account/login-password";
inline constexpr const char* ACTION_LOGIN_OAUTH = "account/login-oauth";
inline constexpr const char* ACTION_BIND_OAUTH = "account/connect-oauth";
inline constexpr const char* ACTION_UNBIND_OAUTH = "account/disconnect-oauth";
inline constexpr const char* ACTION_CHECK_OAUTH_BINDING = "account/check-oauth-connection";
inline constexpr const char* ACTION_GET_PROFILE = "account/profile";
inline constexpr const char* ACTION_EDIT_PROFILE = "account/profile-edit";
inline constexpr const char* ACTION_GET_PROGRESS = "game/get-progress";
inline constexpr const char* ACTION_SAVE_PROGRESS = "game/save-progress";
inline constexpr const char* ACTION_UPDATE_GAME_STATS = "game/update-game-stats";
inline constexpr const char* ACTION_FULLFILL_EXCHANGE = "transaction/fulfill-exchange";
inline constexpr const char* ACTION_GET_UNFULLFILLED_EXCHANGE = "transaction/get-unfulfilled-exchanges";
inline constexpr const char* ACTION_UPDATE_EXTERNAL_EXCHANGE = "transaction/update-external-exchange";
inline constexpr const char* ACTION_REJECT_EXCHANGE = "transaction/reject-exchange";

}  // namespace URLs

namespace UrlExtension {
// The live or development base URL followed directly by `path` (no slash added or removed).
std::string ToURL(const std::string& path, bool useLive);
}  // namespace UrlExtension

}  // namespace VemloxSDK
