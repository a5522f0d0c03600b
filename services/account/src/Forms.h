#pragma once
// The body of an application/x-www-form-urlencoded POST, decoded strictly: a stray '%', a
// byte sequence that is not UTF-8, a NUL byte, a name given twice or more fields than any action
// takes makes the whole form unreadable, so nothing half-decoded ever reaches an action.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bq::account {

class Form {
public:
    // No action takes more than seven fields; the cap also keeps the test for a name given twice
    // cheap (a megabyte of empty fields would otherwise cost a quadratic search).
    static constexpr size_t kMaxFields = 64;

    // The form, or nullopt with `error` saying what is wrong (for the refusal's message).
    static std::optional<Form> parse(const std::string& body, std::string& error);

    // The field's value, or nullptr when the form has no such field.
    const std::string* find(const std::string& name) const;

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(const std::string& text);

} // namespace bq::account
