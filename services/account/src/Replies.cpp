/*
 * Builds the JSON bodies of the service's answers. One path opens the envelope for success and
 * lets a callback add members to it; the other fills in a message and a code for refusals and
 * faults. The write functions add to an object the caller has already opened, and keep no state
 * but the writer they are given.
 */
#include "Replies.h"

namespace bq::account {

namespace {

// Shared by refusal and faultReply, which differ only in the HTTP status.
Reply envelope(int status, const char* code, const std::string& message) {
    rapidjson::StringBuffer buffer;
    JsonWriter json(buffer);
    json.StartObject();
    json.Key("success");
    json.Bool(false);
    writeString(json, "message", message);
    writeString(json, "error_code", code);
    json.EndObject();
    return {status, buffer.GetString()};
}

} // namespace

const char* genderName(int gender) {
    static const char* const names[] = {"male", "female", "other"};
    // A number outside the table, such as 3 or -1, reads as "other".
    return gender >= 0 && gender <= 2 ? names[gender] : "other";
}

const char* vipName(int vip) {
    static const char* const names[] = {"null", "standard", "gold"};
    // The fallback is the four-letter text "null", written as a JSON string and not as a JSON
    // null.
    return vip >= 0 && vip <= 2 ? names[vip] : "null";
}

const char* exchangeTypeName(int type) { return type == 0 ? "CreditType" : "Package"; }

Reply success(const std::function<void(JsonWriter&)>& members) {
    rapidjson::StringBuffer buffer;
    JsonWriter json(buffer);
    json.StartObject();
    json.Key("success");
    json.Bool(true);
    // The callback runs inside the open object, so it must write whole key and value pairs and
    // close what it opens. An empty function is skipped, because calling one throws.
    if (members) members(json);
    json.EndObject();
    return {200, buffer.GetString()};
}

Reply refusal(const char* code, const std::string& message) { return envelope(200, code, message); }

Reply faultReply(int status, const char* code, const std::string& message) { return envelope(status, code, message); }

void writeString(JsonWriter& json, const char* key, const std::string& value) {
    json.Key(key);
    // The length is passed along, so the text need not end at its first NUL.
    json.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

void writeProfile(JsonWriter& json, const Account& account) {
    json.Key("profile");
    json.StartObject();
    // The id goes out as text, unlike the balances below.
    writeString(json, "uid", std::to_string(account.id));
    writeString(json, "account", account.userName);
    writeString(json, "nickname", account.nickName);
    writeString(json, "email", account.email);
    writeString(json, "gender", genderName(account.gender));
    writeString(json, "vip", vipName(account.vip));
    writeString(json, "country_code", account.countryCode);
    json.Key("vemlox_token");
    // Double keeps the decimal point even for whole amounts: 5 is written as 5.0.
    json.Double(account.tokens);
    json.Key("free_kuvret");
    json.Double(account.freeBalance);
    json.EndObject();
}

void writeExchange(JsonWriter& json, const ExchangeRecord& exchange) {
    json.Key("exchange");
    json.StartObject();
    writeString(json, "transaction_id", exchange.transactionId);
    writeString(json, "exchange_option_type", exchangeTypeName(exchange.optionType));
    writeString(json, "exchange_option_identifier", exchange.optionIdentifier);
    json.Key("kuvret_value");
    // The cast is exact up to 2 to the 53rd power.
    json.Double(static_cast<double>(exchange.tokenValue));
    json.Key("quantity");
    json.Double(static_cast<double>(exchange.quantity));
    json.Key("is_free");
    json.Bool(exchange.isFree);
    json.EndObject();
}

void writeExchangeList(JsonWriter& json, const std::vector<ExchangeRecord>& exchanges) {
    json.Key("exchanges");
    json.StartArray();
    // The members repeat those of writeExchange, but here 5 is written as 5 and not 5.0, so the
    // two cannot share a body. No exchanges give an empty array.
    for (const auto& exchange : exchanges) {
        json.StartObject();
        writeString(json, "transaction_id", exchange.transactionId);
        writeString(json, "exchange_option_type", exchangeTypeName(exchange.optionType));
        writeString(json, "exchange_option_identifier", exchange.optionIdentifier);
        json.Key("kuvret_value");
        json.Int64(exchange.tokenValue);
        json.Key("quantity");
        json.Int64(exchange.quantity);
        json.Key("is_free");
        json.Bool(exchange.isFree);
        json.EndObject();
    }
    json.EndArray();
}

} // namespace bq::account
