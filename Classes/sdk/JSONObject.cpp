/*
 * Wraps a rapidjson document so that callers can ask for members without checking types first.
 * Every reader tests parseFailed, then looks the key up through member(), which accepts any kind
 * of value. A missing member or one of the wrong kind ends as empty text or an empty array.
 */
#include "sdk/JSONObject.h"

#include <cstdio>

namespace VemloxSDK {

namespace {
// Strings and booleans, the two kinds every reader accepts.
bool readText(const rapidjson::Value& value, std::string& out) {
    if (value.IsString()) {
        out.assign(value.GetString(), value.GetStringLength());
        return true;
    }
    if (value.IsBool()) {
        out = value.GetBool() ? "true" : "false";
        return true;
    }
    return false;
}
}  // namespace

JSONObject::JSONObject(const std::string& text) {
    document.Parse(text.data(), text.size());
    parseFailed = document.HasParseError();
}

const rapidjson::Value* JSONObject::member(const rapidjson::Value& object, const std::string& key) const {
    if (!object.IsObject()) return nullptr;
    // StringRef wraps the key with its length and does not copy it, which is enough for a lookup
    // that ends before `key` does.
    auto found = object.FindMember(rapidjson::StringRef(key.data(), key.size()));
    return found == object.MemberEnd() ? nullptr : &found->value;
}

std::string JSONObject::getField(const std::string& key) const {
    std::string out;
    if (parseFailed) return out;
    if (const rapidjson::Value* value = member(document, key)) readText(*value, out);
    return out;
}

std::string JSONObject::getNestedField(const std::string& outer, const std::string& inner) const {
    std::string out;
    if (parseFailed) return out;
    const rapidjson::Value* object = member(document, outer);
    const rapidjson::Value* value = object ? member(*object, inner) : nullptr;
    if (!value || readText(*value, out)) return out;
    if (value->IsDouble()) {
        // The largest double prints as 309 digits, a point and six decimals, 317 characters with a
        // sign, so 512 is enough.
        char text[512];
        std::snprintf(text, sizeof text, "%lf", value->GetDouble());
        out = text;
    }
    return out;
}

const rapidjson::Value& JSONObject::getNestedArray(const std::string& key) const {
    // Either result is owned by this object, so the reference must not outlive it.
    if (parseFailed) return emptyArray;
    const rapidjson::Value* value = member(document, key);
    return value && value->IsArray() ? *value : emptyArray;
}

}  // namespace VemloxSDK
