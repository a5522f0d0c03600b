#pragma once
// What a finished account-service request comes to: the common envelope (success, message,
// error code) and, on success, what each operation reads back.
//
// A result is made by the completion of one request, filled by tryParse, handed by pointer to
// the game's callback and destroyed when the callback returns: a callback copies what it keeps.

#include <cstdint>
#include <string>

#include "sdk/Enums.h"
#include "sdk/Exchange.h"
#include "sdk/UserProfile.h"

namespace VemloxSDK {

class JSONObject;
class WWW;

// The service's "error_code" texts as values; any other text (and none) is 0.
enum Error : int32_t {
    kErrorNone = 0,
    kErrorExistingEmail = 3,
    kErrorExistingUserNameEmail = 4,
    kErrorUserNameLength = 5,
    kErrorInvalidUserName = 6,
    kErrorPasswordLength = 7,
    kErrorInvalidUserNamePassword = 8,
    kErrorNonExistingOAuth = 9,
    kErrorInvalidSession = 10,
    kErrorInvalidTransactionId = 11,
    kErrorTransactionAlreadyProcessed = 12,
    kErrorNotSupportedOAuthProvider = 13,
    kErrorExistingOAuth = 14,
    kErrorOAuthAlreadyConnected = 15,
    kErrorOAuthUserNotConnected = 16,
    // The request failed before any reply was read.
    kNetworkError = 2000,
};

// The value of an "error_code" text (0 for texts the table does not hold).
Error errorFromCode(const std::string& codeText);

class IResult {
public:
    virtual ~IResult() = default;
    virtual bool getSucceeded() const { return succeeded; }
    virtual void setSucceeded(bool value) { succeeded = value; }
    virtual std::string getMessage() const { return message; }
    virtual void setMessage(const std::string& value) { message = value; }
    virtual Error getErrorCode() const { return errorCode; }
    virtual void setErrorCode(Error value) { errorCode = value; }

private:
    bool succeeded = false;
    std::string message;
    Error errorCode = kErrorNone;
};

class Result : public IResult {
public:
    // Reads the finished request: a transport failure gives errorCode 2000 and no message; a
    // reply whose "success" is true or "true" lets onParse read the members and succeeds;
    // anything else copies "message" and "error_code". Returns the new succeeded flag.
    bool tryParse(WWW* www);
    // The envelope (succeeded, message, error code) of another result.
    void copyFrom(IResult* other);
    virtual void onParse(JSONObject& json);
};

class ProfileResult : public Result {
public:
    void onParse(JSONObject& json) override;
    virtual UserProfile getProfile() const { return profile; }
    virtual void setProfile(const UserProfile& value) { profile = value; }

private:
    UserProfile profile;
};

class RegisterResult : public ProfileResult {
public:
    void onParse(JSONObject& json) override;
    virtual std::string getSession() const { return session; }
    virtual void setSession(const std::string& value) { session = value; }

private:
    std::string session;
};

class LoginResult : public RegisterResult {};

class GetProgressResult : public Result {
public:
    void onParse(JSONObject& json) override;
    virtual std::string getData() const { return data; }
    virtual void setData(const std::string& value) { data = value; }
    virtual std::string getMeta() const { return meta; }
    virtual void setMeta(const std::string& value) { meta = value; }

private:
    std::string data;
    std::string meta;
};

class FullFillExchangeResult : public Result {
public:
    void onParse(JSONObject& json) override;
    virtual Exchange getExchange() const { return exchange; }
    virtual void setExchange(const Exchange& value) { exchange = value; }

private:
    Exchange exchange;
};

class RejectExchangeResult : public FullFillExchangeResult {};

class GetUnFullFilledExchangesResult : public Result {
public:
    void onParse(JSONObject& json) override;
    virtual Exchanges getExchanges() const { return exchanges; }
    virtual void setExchanges(const Exchanges& value) { exchanges = value; }

private:
    Exchanges exchanges;
};

// OAuth credentials waiting to be bound to an account, and the result of binding them.
class OAuthDataObject : public Result {
public:
    OAuthDataObject() = default;
    OAuthDataObject(SocialPlatforms platform, std::string token) : platform(platform), token(std::move(token)) {}
    void onParse(JSONObject&) override {}
    virtual SocialPlatforms getPlatform() const { return platform; }
    virtual void setPlatform(SocialPlatforms value) { platform = value; }
    virtual std::string getToken() const { return token; }
    virtual void setToken(const std::string& value) { token = value; }

private:
    SocialPlatforms platform = kSocialNone;
    std::string token;
};

}  // namespace VemloxSDK
