/*
 * Gives the client one spelling for each protocol text, so that the code reading replies and the
 * code naming form fields cannot drift apart. Reply keys and form fields are separate constants
 * even where the text is the same, as with "session", "data" and "meta". They are plain character
 * pointers, so a comparison needs a std::string on one side; == between two pointers would compare
 * addresses.
 */
#pragma once
// The texts of the account service's protocol: reply keys and form field names.

namespace VemloxSDK::Constants {

// --- reply envelope and result members -----------------------------------------------------------
inline constexpr const char* RESPONSE_SUCCESS = "success";
inline constexpr const char* RESPONSE_MESSAGE = "message";
// Holds a text such as "INVALID_SESSION", not a number; errorFromCode turns it into an Error
// value.
inline constexpr const char* RESPONSE_ERROR_CODE = "error_code";
// A value rather than a key. JSONObject gives this same text for the boolean true and for the
// string "true", so one comparison covers both.
inline constexpr const char* RESPONSE_JSON_TRUE = "true";
inline constexpr const char* RESPONSE_SESSION = "session";
inline constexpr const char* RESPONSE_DATA = "data";
inline constexpr const char* RESPONSE_META = "meta";

// --- profile ---------------------------------------------------------------------------------------
inline constexpr const char* RESPONSE_PROFILE = "profile";
// Fills the profile's user name, in spite of the different word.
inline constexpr const char* RESPONSE_ACCOUNT = "account";
inline constexpr const char* RESPONSE_NICK_NAME = "nickname";
inline constexpr const char* RESPONSE_EMAIL = "email";
inline constexpr const char* RESPONSE_GENDER = "gender";
inline constexpr const char* RESPONSE_VIP = "vip";
inline constexpr const char* RESPONSE_COUNTRY_CODE = "country_code";
inline constexpr const char* RESPONSE_VEMLOX_TOKEN = "vemlox_token";
// Fills the profile's free balance; the similar "free_vemlox_token" below does not.
inline constexpr const char* RESPONSE_FREE_TOKEN = "free_kuvret";
// Sent by the service; the client does not read them.
inline constexpr const char* RESPONSE_USER_ID = "uid";
inline constexpr const char* RESPONSE_AVATAR = "avatar";
inline constexpr const char* RESPONSE_KUVRET = "kuvret";
inline constexpr const char* RESPONSE_FREE_VEMLOX_TOKEN = "free_vemlox_token";

// --- exchanges -------------------------------------------------------------------------------------
inline constexpr const char* RESPONSE_EXCHANGES = "exchanges";
// One object, read by Exchange::Create; the plural key above is a root array, read by
// Exchanges::Create.
inline constexpr const char* RESPONSE_EXCHANGE = "exchange";
inline constexpr const char* RESPONSE_TRANSACTION_ID = "transaction_id";
inline constexpr const char* RESPONSE_EXCHANGE_OPTION_TYPE = "exchange_option_type";
inline constexpr const char* RESPONSE_EXCHANGE_OPTION_IDENTIFIER = "exchange_option_identifier";
inline constexpr const char* RESPONSE_KUVRET_VALUE = "kuvret_value";
// Read only for a single exchange, where "kuvret_value" then overwrites it; the list reader does
// not look at it.
inline constexpr const char* RESPONSE_VEMLOX_TOKEN_VALUE = "vemlox_token_value";
inline constexpr const char* RESPONSE_QUANTITY = "quantity";
inline constexpr const char* RESPONSE_IS_FREE = "is_free";

// --- form fields -----------------------------------------------------------------------------------
inline constexpr const char* FIELD_USERNAME = "username";
inline constexpr const char* FIELD_PASSWORD = "password";
inline constexpr const char* FIELD_EMAIL = "email";
inline constexpr const char* FIELD_NICKNAME = "nickname";
inline constexpr const char* FIELD_GENDER = "gender";
inline constexpr const char* FIELD_GAME_ID = "game_id";
inline constexpr const char* FIELD_REFERRAL_CODE = "referral_code";
inline constexpr const char* FIELD_SESSION = "session";
inline constexpr const char* FIELD_SEND_DATA = "send_data";
inline constexpr const char* FIELD_DATA = "data";
inline constexpr const char* FIELD_META = "meta";
inline constexpr const char* FIELD_STATS = "stats";
inline constexpr const char* FIELD_TRANSACTION_ID = "transaction_id";
inline constexpr const char* FIELD_SERVICE = "service";
inline constexpr const char* FIELD_TOKEN = "token";
inline constexpr const char* FIELD_EXCHANGE_OPTION_IDENTIFIER = "exchange_option_identifier";

}  // namespace VemloxSDK::Constants
