#pragma once
// Every reply is the envelope the game's client reads: "success" (a JSON boolean), and on a
// refusal "message" (shown to the player) and "error_code" (one of the code texts below).
// Members are written with the JSON types the client's readers need: text as strings, numbers
// of a single exchange or profile as floating point (the client reads integer-typed numbers
// there as empty), numbers of the exchange list as integers and "is_free" as a real boolean.

#include <functional>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "AccountStore.h"

namespace bq::account {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

struct Reply {
    int status = 200;
    std::string body;
};

namespace codes {
inline constexpr const char* kExistingEmail = "EXISTING_EMAIL";
inline constexpr const char* kExistingUserName = "EXISTING_USERNAME_EMAIL";
inline constexpr const char* kUserNameLength = "USERNAME_LENGTH";
inline constexpr const char* kInvalidUserName = "INVALID_USERNAME";
inline constexpr const char* kPasswordLength = "PASSWORD_LENGTH";
inline constexpr const char* kWrongUserOrPassword = "INVALID_USN_PWD";
inline constexpr const char* kNonExistingOAuth = "NON_EXISTING_OAUTH";
inline constexpr const char* kInvalidSession = "INVALID_SESSION";
inline constexpr const char* kInvalidTransaction = "INVALID_TRANSACTION_ID";
inline constexpr const char* kAlreadyProcessed = "TRANSACTION_ALREADY_PROCESSED";
inline constexpr const char* kUnsupportedProvider = "NOT_SUPPORTED_OAUTH_PROVIDER";
inline constexpr const char* kExistingOAuth = "EXISTING_OAUTH";
inline constexpr const char* kOAuthConnected = "OAUTH_ALREADY_CONNECTED";
inline constexpr const char* kOAuthNotConnected = "OAUTH_USER_NOT_CONNECTED";
// Codes of this service that the game's client does not know (it reads them as 0 and still
// shows the message).
inline constexpr const char* kTooManyAttempts = "TOO_MANY_ATTEMPTS";
inline constexpr const char* kUnknownGame = "INVALID_GAME";
inline constexpr const char* kBadRequest = "BAD_REQUEST";
inline constexpr const char* kServerError = "SERVER_ERROR";
} // namespace codes

// {"success":true, ...members}
Reply success(const std::function<void(JsonWriter&)>& members = {});
// {"success":false,"message":...,"error_code":...} with HTTP status 200: an answer the player sees.
Reply refusal(const char* code, const std::string& message);
// The same envelope for a request that is itself faulty (status 4xx) or a fault of the service.
Reply faultReply(int status, const char* code, const std::string& message);

void writeString(JsonWriter& json, const char* key, const std::string& value);
// "profile": {...}
void writeProfile(JsonWriter& json, const Account& account);
// "exchange": {...} as the reader of a single exchange wants it.
void writeExchange(JsonWriter& json, const ExchangeRecord& exchange);
// "exchanges": [...] as the reader of the list wants it.
void writeExchangeList(JsonWriter& json, const std::vector<ExchangeRecord>& exchanges);

const char* genderName(int gender);
const char* vipName(int vip);
const char* exchangeTypeName(int type);

} // namespace bq::account
