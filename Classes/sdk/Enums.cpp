/*
 * Holds the text tables behind the service's enumerations and the two lookups between text and
 * value; a text's position in its table is its enum value, so both must keep the same order.
 */
#include "sdk/Enums.h"

namespace VemloxSDK {

const DescriptionTable& genderDescriptions() {
    static const DescriptionTable table{"male", "female", "other"};
    return table;
}
const DescriptionTable& vipDescriptions() {
    // "null" is an ordinary text here, giving kVipNull.
    static const DescriptionTable table{"null", "standard", "gold"};
    return table;
}
const DescriptionTable& socialPlatformDescriptions() {
    static const DescriptionTable table{"none", "facebook"};
    return table;
}
const DescriptionTable& exchangeOptionTypeDescriptions() {
    static const DescriptionTable table{"CreditType", "Package"};
    return table;
}

int32_t Converter::indexFromDescription(const DescriptionTable& table, const std::string& text) {
    for (size_t i = 0; i < table.size(); ++i) {
        if (text == table[i]) return static_cast<int32_t>(i);
    }
    // The same result as a match on the first entry, so an unknown gender reads as "male".
    return 0;
}

std::string Converter::DescriptionOf(const DescriptionTable& table, int32_t value) {
    if (value < 0 || static_cast<size_t>(value) >= table.size()) return {};
    return table[static_cast<size_t>(value)];
}

}  // namespace VemloxSDK
