/*
 * Tests names and passwords against fixed limits, returning the first broken rule's code or
 * nullptr, and folds ASCII capitals.
 */
#include "AccountRules.h"

#include "Replies.h"

namespace bq::account {

const char* userNameFault(const std::string& userName) {
    for (char c : userName) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) return codes::kInvalidUserName;
    }
    // Only letters and digits get this far, so bytes equal characters: 3 and 20 pass, 2 and 21
    // fail, as does an empty name.
    if (userName.size() < kUserNameMinimum || userName.size() > kUserNameMaximum) return codes::kUserNameLength;
    return nullptr;
}

const char* passwordFault(const std::string& password) {
    return password.size() < kPasswordMinimum ? codes::kPasswordLength : nullptr;
}

std::string lowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace bq::account
