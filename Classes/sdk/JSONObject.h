#pragma once
// A parsed account-service reply and its three readers, which read by JSON type: strings give
// their characters, booleans "true"/"false"; everything else reads as empty text (floating-point
// numbers inside a nested object excepted, see getNestedField).

#include <string>

#include <rapidjson/document.h>

namespace VemloxSDK {

class JSONObject {
public:
    // Never throws: text that is not JSON leaves parseFailed set and every reader empty. A root
    // that is not an object reads as an object without members.
    explicit JSONObject(const std::string& text);

    bool getParseFailed() const { return parseFailed; }

    // Root member `key`: a string or a boolean; numbers, null, objects and arrays read empty.
    std::string getField(const std::string& key) const;
    // Member `inner` of the root object `outer`: a string, a boolean, or a number written with a
    // fraction or exponent as "%lf" (2.5 -> "2.500000"); an integer-typed number reads empty.
    std::string getNestedField(const std::string& outer, const std::string& inner) const;
    // Root member `key` as an array; an empty array when it is missing or not an array.
    const rapidjson::Value& getNestedArray(const std::string& key) const;

private:
    const rapidjson::Value* member(const rapidjson::Value& object, const std::string& key) const;

    rapidjson::Document document;
    bool parseFailed = false;
    rapidjson::Value emptyArray{rapidjson::kArrayType};
};

}  // namespace VemloxSDK
