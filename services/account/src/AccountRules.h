#pragma once
// The rules for user names and passwords, the same the game checks before it sends them.

#include <string>

namespace bq::account {

inline constexpr size_t kUserNameMinimum = 3;
inline constexpr size_t kUserNameMaximum = 20;
inline constexpr size_t kPasswordMinimum = 3;

// nullptr when the name passes, else the refusal's code text; tested in the game's order
// (special characters, then emptiness and length).
const char* userNameFault(const std::string& userName);
const char* passwordFault(const std::string& password);

// ASCII letters lower-cased; every other byte as it is.
std::string lowerCase(std::string text);

} // namespace bq::account
