#pragma once
// The body of one account-service request: an application/x-www-form-urlencoded form, built
// field by field in the order the fields are added. A plain value, copied freely.

#include <cstdint>
#include <string>

namespace VemloxSDK {

class WWWForm {
public:
    WWWForm() = default;

    // Appends "name=value" (after an ampersand unless it is the first field). Letters, digits
    // and "-._~" pass as they are, a space becomes "+", every other byte "%XX" (upper-case hex).
    void addField(const std::string& name, const std::string& value);
    // As addField, with the value's ASCII letters lower-cased first (other bytes untouched).
    void addFieldLowerCase(const std::string& name, const std::string& value);
    // As addField when the value is not empty; an empty value adds no field at all.
    void addFieldIfValid(const std::string& name, const std::string& value);

    const std::string& getText() const { return text; }
    int32_t getFieldCount() const { return fieldCount; }

    // One form-urlencoded component, as addField writes names and values.
    static std::string encode(const std::string& component);

private:
    std::string text;
    int32_t fieldCount = 0;
};

// ASCII letters A to Z lower-cased; every other byte kept.
std::string toLowerAscii(std::string text);

}  // namespace VemloxSDK
