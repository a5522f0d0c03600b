/*
 * Builds exchanges from a parsed reply in two ways. A single exchange goes through JSONObject's
 * text reader and is converted from text, while the list looks at the JSON values directly and
 * checks their types. Both share the type table and the setters, so a new member has to be added
 * to both paths.
 */
#include "sdk/Exchange.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "sdk/Constants.h"
#include "sdk/JSONObject.h"

namespace VemloxSDK {

namespace {

// FindMember may only be called on an object, so other kinds of element are turned away first. The
// pointer refers into the parsed document and is valid only while that document lives.
const rapidjson::Value* member(const rapidjson::Value& element, const char* key) {
    if (!element.IsObject()) return nullptr;
    auto found = element.FindMember(key);
    return found == element.MemberEnd() ? nullptr : &found->value;
}

std::string stringMember(const rapidjson::Value& element, const char* key) {
    const rapidjson::Value* value = member(element, key);
    if (!value || !value->IsString()) return {};
    // The explicit length keeps any zero character inside the string.
    return {value->GetString(), value->GetStringLength()};
}

double numberMember(const rapidjson::Value& element, const char* key) {
    const rapidjson::Value* value = member(element, key);
    return value && value->IsNumber() ? value->GetDouble() : 0.0;
}

// Truncated toward zero and kept to 32 bits (a huge or odd number cannot overflow the cast).
int32_t truncatedQuantity(double number) {
    if (!std::isfinite(number)) return 0;
    number = std::trunc(number);
    // The limits are compared as doubles before the cast, since casting an out-of-range double is
    // undefined. 2.9 gives 2, -2.9 gives -2 and 3e9 gives INT32_MAX.
    if (number >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (number <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(number);
}

// The C library's text-to-integer reading without its undefined overflow.
int32_t leadingInteger(const std::string& text) {
    // strtoll stops at the first character that is not a digit and itself clamps at the long long
    // limits, so the checks below also cover longer numbers. "2.500000" gives 2, empty text gives
    // 0 and "3000000000" gives INT32_MAX.
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

Exchange Exchange::Create(const JSONObject& json) {
    using namespace Constants;
    auto field = [&json](const char* key) { return json.getNestedField(RESPONSE_EXCHANGE, key); };
    Exchange exchange;
    exchange.setTransactionId(Guid(field(RESPONSE_TRANSACTION_ID)));
    // "Package" gives kExchangePackage; a missing or unknown text gives index 0,
    // kExchangeCreditType.
    exchange.setExchangeType(Converter::EnumFromDescription<ExchangeOptionTypes>(
        exchangeOptionTypeDescriptions(), field(RESPONSE_EXCHANGE_OPTION_TYPE)));
    exchange.setExchangeOptionId(field(RESPONSE_EXCHANGE_OPTION_IDENTIFIER));
    // The older key is read first into the same field, so "kuvret_value" always decides.
    exchange.setVemloxTokenValue(static_cast<float>(std::atof(field(RESPONSE_VEMLOX_TOKEN_VALUE).c_str())));
    exchange.setVemloxTokenValue(static_cast<float>(std::atof(field(RESPONSE_KUVRET_VALUE).c_str())));
    exchange.setQuantity(leadingInteger(field(RESPONSE_QUANTITY)));
    exchange.setIsFree(field(RESPONSE_IS_FREE) == RESPONSE_JSON_TRUE);
    return exchange;
}

Exchanges Exchanges::Create(const JSONObject& json) {
    using namespace Constants;
    Exchanges list;
    // A missing key or a value of another kind comes back as an empty array, so the loop needs no
    // check of its own. The reference belongs to `json`, which outlives the loop.
    const rapidjson::Value& array = json.getNestedArray(RESPONSE_EXCHANGES);
    for (const rapidjson::Value& element : array.GetArray()) {
        Exchange exchange;
        exchange.setTransactionId(Guid(stringMember(element, RESPONSE_TRANSACTION_ID)));
        exchange.setExchangeType(Converter::EnumFromDescription<ExchangeOptionTypes>(
            exchangeOptionTypeDescriptions(), stringMember(element, RESPONSE_EXCHANGE_OPTION_TYPE)));
        exchange.setExchangeOptionId(stringMember(element, RESPONSE_EXCHANGE_OPTION_IDENTIFIER));
        exchange.setVemloxTokenValue(static_cast<float>(numberMember(element, RESPONSE_KUVRET_VALUE)));
        exchange.setQuantity(truncatedQuantity(numberMember(element, RESPONSE_QUANTITY)));
        const rapidjson::Value* isFree = member(element, RESPONSE_IS_FREE);
        exchange.setIsFree(isFree && isFree->IsTrue());
        list.push_back(exchange);
    }
    return list;
}

}  // namespace VemloxSDK
