#pragma once
// The account's profile as a profile, sign-in or registration reply describes it.

#include <cstdint>
#include <string>

#include "sdk/Enums.h"

namespace VemloxSDK {

class JSONObject;

class UserProfile {
public:
    // Reads the members of "profile" through getNestedField, so only strings, booleans and
    // floating-point numbers carry a value (an integer-typed balance reads as 0).
    static UserProfile Create(const JSONObject& json);

    virtual int32_t getId() const { return id; }
    virtual void setId(int32_t value) { id = value; }
    virtual std::string getUserName() const { return userName; }
    virtual void setUserName(const std::string& value) { userName = value; }
    virtual std::string getNickName() const { return nickName; }
    virtual void setNickName(const std::string& value) { nickName = value; }
    virtual std::string getEMail() const { return eMail; }
    virtual void setEMail(const std::string& value) { eMail = value; }
    virtual Gender getGender() const { return gender; }
    virtual void setGender(Gender value) { gender = value; }
    virtual Vip getVipStatus() const { return vipStatus; }
    virtual void setVipStatus(Vip value) { vipStatus = value; }
    virtual std::string getCountryCode() const { return countryCode; }
    virtual void setCountryCode(const std::string& value) { countryCode = value; }
    virtual float getVemloxToken() const { return vemloxToken; }
    virtual void setVemloxToken(float value) { vemloxToken = value; }
    virtual float getFreeBalance() const { return freeBalance; }
    virtual void setFreeBalance(float value) { freeBalance = value; }

private:
    int32_t id = 0;
    std::string userName;
    std::string nickName;
    std::string eMail;
    Gender gender = kGenderMale;
    Vip vipStatus = kVipNull;
    std::string countryCode;
    float vemloxToken = 0;
    float freeBalance = 0;
};

}  // namespace VemloxSDK
