#pragma once
// The small enumerations of the account service and their fixed texts. Text to value takes the
// first value, counting from 0, whose text matches (0 when none does); a value outside a table
// has empty text.

#include <cstdint>
#include <string>
#include <vector>

namespace VemloxSDK {

enum Gender : int32_t { kGenderMale = 0, kGenderFemale = 1, kGenderOther = 2 };
enum Vip : int32_t { kVipNull = 0, kVipStandard = 1, kVipGold = 2 };
enum SocialPlatforms : int32_t { kSocialNone = 0, kSocialFacebook = 1 };
enum ExchangeOptionTypes : int32_t { kExchangeCreditType = 0, kExchangePackage = 1 };

using DescriptionTable = std::vector<const char*>;

const DescriptionTable& genderDescriptions();
const DescriptionTable& vipDescriptions();
const DescriptionTable& socialPlatformDescriptions();
const DescriptionTable& exchangeOptionTypeDescriptions();

namespace Converter {

// The index of the first entry equal to `text`; 0 when none is.
int32_t indexFromDescription(const DescriptionTable& table, const std::string& text);

template <class Enum>
Enum EnumFromDescription(const DescriptionTable& table, const std::string& text) {
    return static_cast<Enum>(indexFromDescription(table, text));
}

// The text of `value`; empty outside the table.
std::string DescriptionOf(const DescriptionTable& table, int32_t value);

}  // namespace Converter

}  // namespace VemloxSDK
