/*
 * Fills a user profile from the reply's nested "profile" object, where a missing member becomes
 * empty text, the first enum value or a zero balance.
 */
#include "sdk/UserProfile.h"

#include <cstdlib>

#include "sdk/Constants.h"
#include "sdk/JSONObject.h"

namespace VemloxSDK {

UserProfile UserProfile::Create(const JSONObject& json) {
    using namespace Constants;
    auto field = [&json](const char* key) { return json.getNestedField(RESPONSE_PROFILE, key); };
    UserProfile profile;
    // The id is fixed at 0 and not taken from the reply.
    profile.setId(0);
    profile.setUserName(field(RESPONSE_ACCOUNT));
    profile.setNickName(field(RESPONSE_NICK_NAME));
    profile.setEMail(field(RESPONSE_EMAIL));
    profile.setCountryCode(field(RESPONSE_COUNTRY_CODE));
    profile.setGender(Converter::EnumFromDescription<Gender>(genderDescriptions(), field(RESPONSE_GENDER)));
    profile.setVipStatus(Converter::EnumFromDescription<Vip>(vipDescriptions(), field(RESPONSE_VIP)));
    // Goes by way of text: 2.5 arrives as "2.500000", and atof gives 0 for empty text.
    profile.setVemloxToken(static_cast<float>(std::atof(field(RESPONSE_VEMLOX_TOKEN).c_str())));
    profile.setFreeBalance(static_cast<float>(std::atof(field(RESPONSE_FREE_TOKEN).c_str())));
    return profile;
}

}  // namespace VemloxSDK
