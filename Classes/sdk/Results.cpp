/*
 * Turns a finished request into a result object. tryParse handles the envelope that all operations
 * share and calls the virtual onParse only for a successful reply, where each result class reads
 * its own members. An override can therefore rely on a parsed reply whose "success" is true,
 * though not on any other member being present.
 */
#include "sdk/Results.h"

#include "sdk/Constants.h"
#include "sdk/JSONObject.h"
#include "sdk/WWW.h"

namespace VemloxSDK {

Error errorFromCode(const std::string& codeText) {
    // Values 1 and 2 have no text; 2000 never comes from the service.
    static const struct {
        Error value;
        const char* text;
    } kCodes[] = {
        {kErrorExistingEmail, "EXISTING_EMAIL"},
        {kErrorExistingUserNameEmail, "EXISTING_USERNAME_EMAIL"},
        {kErrorUserNameLength, "USERNAME_LENGTH"},
        {kErrorInvalidUserName, "INVALID_USERNAME"},
        {kErrorPasswordLength, "PASSWORD_LENGTH"},
        {kErrorInvalidUserNamePassword, "INVALID_USN_PWD"},
        {kErrorNonExistingOAuth, "NON_EXISTING_OAUTH"},
        {kErrorInvalidSession, "INVALID_SESSION"},
        {kErrorInvalidTransactionId, "INVALID_TRANSACTION_ID"},
        {kErrorTransactionAlreadyProcessed, "TRANSACTION_ALREADY_PROCESSED"},
        {kErrorNotSupportedOAuthProvider, "NOT_SUPPORTED_OAUTH_PROVIDER"},
        {kErrorExistingOAuth, "EXISTING_OAUTH"},
        {kErrorOAuthAlreadyConnected, "OAUTH_ALREADY_CONNECTED"},
        {kErrorOAuthUserNotConnected, "OAUTH_USER_NOT_CONNECTED"},
    };
    for (const auto& code : kCodes) {
        // The match is exact, including case: "INVALID_SESSION" gives 10, "invalid_session" gives
        // 0.
        if (codeText == code.text) return code.value;
    }
    return kErrorNone;
}

bool Result::tryParse(WWW* www) {
    // Cleared first, so the early returns below all leave the result marked as failed.
    setSucceeded(false);
    if (!www || !www->getError().empty()) {
        setErrorCode(kNetworkError);
        return false;
    }
    JSONObject json(www->getBuffer());
    // Text that is not JSON gives an empty field here and takes the failure path, with an empty
    // message and kErrorNone. The succeeded flag, not the error code, is what tells failure from
    // success.
    if (json.getField(Constants::RESPONSE_SUCCESS) == Constants::RESPONSE_JSON_TRUE) {
        onParse(json);
        setSucceeded(true);
        return true;
    }
    setMessage(json.getField(Constants::RESPONSE_MESSAGE));
    setErrorCode(errorFromCode(json.getField(Constants::RESPONSE_ERROR_CODE)));
    return false;
}

void Result::copyFrom(IResult* other) {
    if (!other) return;
    setSucceeded(other->getSucceeded());
    setMessage(other->getMessage());
    setErrorCode(other->getErrorCode());
}

void Result::onParse(JSONObject&) {}

void ProfileResult::onParse(JSONObject& json) { setProfile(UserProfile::Create(json)); }

void RegisterResult::onParse(JSONObject& json) {
    // The base call fills the profile; without it only the session would be read. The session is a
    // root member, outside the "profile" object.
    ProfileResult::onParse(json);
    setSession(json.getField(Constants::RESPONSE_SESSION));
}

void GetProgressResult::onParse(JSONObject& json) {
    setData(json.getField(Constants::RESPONSE_DATA));
    std::string metaText = json.getField(Constants::RESPONSE_META);
    // An absent or empty "meta" leaves the current value alone, whereas "data" is overwritten even
    // with empty text.
    if (!metaText.empty()) setMeta(metaText);
}

void FullFillExchangeResult::onParse(JSONObject& json) { setExchange(Exchange::Create(json)); }

void GetUnFullFilledExchangesResult::onParse(JSONObject& json) { setExchanges(Exchanges::Create(json)); }

}  // namespace VemloxSDK
