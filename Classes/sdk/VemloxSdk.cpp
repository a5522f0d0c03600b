/*
 * Turns each account action into a form, posts it, and parses the reply into a result for the
 * game. The plain methods other than logout test their guards and hand over to an Async twin,
 * which builds the form and calls send; the completion then finds the client again through
 * GetInstance instead of capturing it. The session ties the calls together: a successful sign-in
 * or registration stores it, and sessionForm puts it into later requests. Credentials kept from an
 * OAuth sign-in are the second shared state, bound once a password sign-in or registration
 * succeeds.
 */
#include "sdk/VemloxSdk.h"

#include <memory>

#include "sdk/AccountEndpoint.h"
#include "sdk/Constants.h"
#include "sdk/Urls.h"
#include "sdk/WWW.h"
#include "sdk/WWWForm.h"

namespace VemloxSDK {

using namespace Constants;

namespace {

// The ordinary completion: the operation's result, delivered to the callback installed now.
template <class ResultType>
void deliver(WWW* www, VemloxSdk::ResultCallback VemloxSdk::*callback) {
    // The result lives in this stack frame, so the pointer is good only until the callback
    // returns; a game that needs the data later has to copy it.
    ResultType result;
    // The return value is not needed: a failed parse goes to the callback as well, which reads the
    // outcome from the result.
    result.tryParse(www);
    const VemloxSdk::ResultCallback& target = VemloxSdk::GetInstance()->*callback;
    if (target) target(&result);
}

std::string platformText(SocialPlatforms platform) { return Converter::DescriptionOf(socialPlatformDescriptions(), platform); }
std::string genderText(Gender gender) { return Converter::DescriptionOf(genderDescriptions(), gender); }

}  // namespace

VemloxSdk::~VemloxSdk() { delete requireOAuthData; }

Guid VemloxSdk::gameId() { return Guid(accountEndpoint().gameId); }

// The session is copied into the form here, so a logout afterwards does not change a request
// already composed. addField writes empty values too, so an Async call made without a session
// still sends the session field, with nothing after its equals sign.
WWWForm VemloxSdk::sessionForm() const {
    WWWForm form;
    form.addField(FIELD_SESSION, session);
    form.addField(FIELD_GAME_ID, gameId().toString());
    return form;
}

// The server is chosen per request, so setUseLiveServer affects later sends and none in flight.
// The WWW that CREATE returns can be ignored because it holds itself until the completion has run.
void VemloxSdk::send(const char* path, const WWWForm& form, std::function<void(WWW*)> completion) {
    WWW::CREATE(UrlExtension::ToURL(path, useLiveServer), form, std::move(completion));
}

// The member pointer serves both possible replies. Without pending credentials the result goes out
// at once; with them the member is looked up again when the bind answers, so one request ends in
// one delivery.
template <class ResultType>
void VemloxSdk::completeAccountRequest(WWW* www, ResultCallback VemloxSdk::*callback) {
    VemloxSdk* sdk = GetInstance();
    ResultType result;
    // A failed reply leaves an earlier session in place. A new one must be stored before the bind
    // below, whose form reads it through sessionForm.
    if (result.tryParse(www)) sdk->session = result.getSession();
    if (result.getSucceeded() && sdk->requireOAuthData) {
        // The bind's own result, not the sign-in's, is what the game hears about.
        sdk->bindOauthAsync(sdk->requireOAuthData, [callback](IResult* bound) {
            const ResultCallback& target = GetInstance()->*callback;
            if (target) target(bound);
        });
        // Falling through here would report twice: now with the sign-in's result and again when
        // the bind answers.
        return;
    }
    const ResultCallback& target = sdk->*callback;
    if (target) target(&result);
}

// --- plain forms ---------------------------------------------------------------------------------

void VemloxSdk::login(const std::string& userName, const std::string& password) {
    // No session is asked for, since signing in is what obtains one.
    if (onLogin) loginAsync(userName, password);
}
void VemloxSdk::login(SocialPlatforms platform, const std::string& token) {
    if (onLogin) loginAsync(platform, token);
}
void VemloxSdk::registerWith(const std::string& userName, const std::string& password, const std::string& email,
                             const std::string& nickName, Gender gender, const std::string& referralCode) {
    if (onRegister) registerAsync(userName, password, email, nickName, gender, referralCode);
}
void VemloxSdk::getProfile() {
    if (onGetProfile && hasSession()) getProfileAsync();
}
void VemloxSdk::editProfile(const std::string& email, const std::string& nickName, Gender gender) {
    if (onEditProfile && hasSession()) editProfileAsync(email, nickName, gender);
}
void VemloxSdk::getProgress(bool sendData) {
    if (onGetProgress && hasSession()) getProgressAsync(sendData);
}
void VemloxSdk::saveProgress(const std::string& data, const std::string& meta) {
    if (onSaveProgress && hasSession()) saveProgressAsync(data, meta);
}
void VemloxSdk::updateGameStats(const GameStats& stats) {
    if (onUpdateGameStats && hasSession()) updateGameStatsAsync(stats);
}
void VemloxSdk::getUnFullFilledExchanges() {
    if (onGetUnFullFilledExchanges && hasSession()) getUnFullFilledExchangesAsync();
}
void VemloxSdk::fullFillExchange(const std::string& transactionId) {
    if (onFullFillExchange && hasSession()) fullFillExchangeAsync(transactionId);
}
void VemloxSdk::rejectExchange(const std::string& transactionId) {
    if (onRejectExchange && hasSession()) rejectExchangeAsync(transactionId);
}
void VemloxSdk::updateExternalExchange(const Guid& transactionId, const std::string& exchangeOptionId) {
    if (onUpdateExternalExchange && hasSession()) updateExternalExchangeAsync(transactionId, exchangeOptionId);
}
void VemloxSdk::unBindOauth(SocialPlatforms platform, const std::string& token) {
    // There is no callback to test, because the reply to this request is not reported to the game.
    if (hasSession()) unBindOauthAsync(platform, token);
}
void VemloxSdk::logout() { logoutAsync(); }

// --- asynchronous forms --------------------------------------------------------------------------

void VemloxSdk::loginAsync(const std::string& userName, const std::string& password) {
    WWWForm form;
    // Registration folds the same two fields in the same way, and the two must stay alike: a name
    // registered as "Player1" is sent as "player1" by both.
    form.addFieldLowerCase(FIELD_USERNAME, userName);
    form.addFieldLowerCase(FIELD_PASSWORD, password);
    form.addField(FIELD_GAME_ID, gameId().toString());
    send(URLs::ACTION_LOGIN, form, [](WWW* www) { GetInstance()->completeAccountRequest<LoginResult>(www, &VemloxSdk::onLogin); });
}

void VemloxSdk::loginAsync(SocialPlatforms platform, const std::string& token) {
    WWWForm form;
    form.addField(FIELD_SERVICE, platformText(platform));
    form.addField(FIELD_TOKEN, token);
    form.addField(FIELD_GAME_ID, gameId().toString());
    send(URLs::ACTION_LOGIN_OAUTH, form, [platform, token](WWW* www) {
        VemloxSdk* sdk = GetInstance();
        LoginResult result;
        bool succeeded = result.tryParse(www);
        if (succeeded) sdk->session = result.getSession();
        // Any other failure leaves the credentials that were pending before untouched.
        if (succeeded || result.getErrorCode() == kErrorNonExistingOAuth) {
            // Kept to be bound to the next account that signs in or registers with a password.
            delete sdk->requireOAuthData;
            // The setter does not delete what it replaces, hence the delete before it. It also
            // raises the generation, which tells a bind still in flight that its credentials are
            // gone.
            sdk->setRequireOAuthData(new OAuthDataObject(platform, token));
        }
        if (sdk->onLogin) sdk->onLogin(&result);
    });
}

void VemloxSdk::registerAsync(const std::string& userName, const std::string& password, const std::string& email,
                              const std::string& nickName, Gender gender, const std::string& referralCode) {
    WWWForm form;
    form.addFieldLowerCase(FIELD_USERNAME, userName);
    form.addFieldLowerCase(FIELD_PASSWORD, password);
    form.addField(FIELD_GAME_ID, gameId().toString());
    form.addField(FIELD_GENDER, genderText(gender));
    // The three optional fields are left out when empty, so the server sees no blank values for
    // them.
    form.addFieldIfValid(FIELD_EMAIL, email);
    form.addFieldIfValid(FIELD_NICKNAME, nickName);
    form.addFieldIfValid(FIELD_REFERRAL_CODE, referralCode);
    send(URLs::ACTION_REGISTER, form,
         [](WWW* www) { GetInstance()->completeAccountRequest<RegisterResult>(www, &VemloxSdk::onRegister); });
}

void VemloxSdk::getProfileAsync() {
    send(URLs::ACTION_GET_PROFILE, sessionForm(), [](WWW* www) { deliver<ProfileResult>(www, &VemloxSdk::onGetProfile); });
}

void VemloxSdk::editProfileAsync(const std::string& email, const std::string& nickName, Gender gender) {
    WWWForm form = sessionForm();
    // An empty e-mail or nickname drops its field, so this form cannot ask for either to be
    // blanked. The gender goes out with each edit, so a caller not changing it passes the current
    // one.
    form.addFieldIfValid(FIELD_EMAIL, email);
    form.addFieldIfValid(FIELD_NICKNAME, nickName);
    form.addField(FIELD_GENDER, genderText(gender));
    send(URLs::ACTION_EDIT_PROFILE, form, [](WWW* www) { deliver<ProfileResult>(www, &VemloxSdk::onEditProfile); });
}

void VemloxSdk::getProgressAsync(bool sendData) {
    WWWForm form = sessionForm();
    form.addField(FIELD_SEND_DATA, sendData ? "true" : "false");
    send(URLs::ACTION_GET_PROGRESS, form, [](WWW* www) { deliver<GetProgressResult>(www, &VemloxSdk::onGetProgress); });
}

void VemloxSdk::saveProgressAsync(const std::string& data, const std::string& meta) {
    WWWForm form = sessionForm();
    // Data is sent even when it is empty, whereas an empty meta drops its field.
    form.addField(FIELD_DATA, data);
    form.addFieldIfValid(FIELD_META, meta);
    send(URLs::ACTION_SAVE_PROGRESS, form, [](WWW* www) { deliver<Result>(www, &VemloxSdk::onSaveProgress); });
}

void VemloxSdk::updateGameStatsAsync(const GameStats& stats) {
    WWWForm form = sessionForm();
    form.addField(FIELD_STATS, stats.ToJson());
    send(URLs::ACTION_UPDATE_GAME_STATS, form, [](WWW* www) { deliver<Result>(www, &VemloxSdk::onUpdateGameStats); });
}

void VemloxSdk::getUnFullFilledExchangesAsync() {
    send(URLs::ACTION_GET_UNFULLFILLED_EXCHANGE, sessionForm(), [](WWW* www) {
        deliver<GetUnFullFilledExchangesResult>(www, &VemloxSdk::onGetUnFullFilledExchanges);
    });
}

void VemloxSdk::fullFillExchangeAsync(const std::string& transactionId) {
    WWWForm form = sessionForm();
    form.addField(FIELD_TRANSACTION_ID, transactionId);
    send(URLs::ACTION_FULLFILL_EXCHANGE, form,
         [](WWW* www) { deliver<FullFillExchangeResult>(www, &VemloxSdk::onFullFillExchange); });
}

void VemloxSdk::rejectExchangeAsync(const std::string& transactionId) {
    WWWForm form = sessionForm();
    form.addField(FIELD_TRANSACTION_ID, transactionId);
    send(URLs::ACTION_REJECT_EXCHANGE, form,
         [](WWW* www) { deliver<RejectExchangeResult>(www, &VemloxSdk::onRejectExchange); });
}

void VemloxSdk::updateExternalExchangeAsync(const Guid& transactionId, const std::string& exchangeOptionId) {
    WWWForm form = sessionForm();
    form.addField(FIELD_TRANSACTION_ID, transactionId.toString());
    form.addField(FIELD_EXCHANGE_OPTION_IDENTIFIER, exchangeOptionId);
    send(URLs::ACTION_UPDATE_EXTERNAL_EXCHANGE, form,
         [](WWW* www) { deliver<Result>(www, &VemloxSdk::onUpdateExternalExchange); });
}

void VemloxSdk::unBindOauthAsync(SocialPlatforms platform, const std::string& token) {
    WWWForm form;
    // Written out by hand because sessionForm would put the game id straight after the session,
    // while here it comes last; fields go out in the order they are added.
    form.addField(FIELD_SESSION, session);
    form.addField(FIELD_SERVICE, platformText(platform));
    form.addField(FIELD_TOKEN, token);
    form.addField(FIELD_GAME_ID, gameId().toString());
    send(URLs::ACTION_UNBIND_OAUTH, form, [](WWW* www) {
        Result dropped;
        dropped.tryParse(www);
    });
}

// Null data sends nothing and does not run the callback either, so a caller that waits for the
// callback must pass real credentials.
void VemloxSdk::bindOauthAsync(OAuthDataObject* data, ResultCallback callback) {
    if (!data) return;
    WWWForm form = sessionForm();
    form.addField(FIELD_SERVICE, platformText(data->getPlatform()));
    form.addFieldIfValid(FIELD_TOKEN, data->getToken());
    // A caller's own credentials are its to keep alive. The SDK's pending ones may be replaced or
    // freed before the bind answers (a later OAuth sign-in): the reply then goes into a copy.
    const bool pending = data == requireOAuthData;
    // The address alone could not show a replacement, since a new object may be allocated where
    // the deleted one was. If the count is 3 here and an OAuth sign-in makes it 4 before the
    // reply, the completion sees the difference and does not touch the old pointer.
    const unsigned generation = pendingOAuthGeneration;
    // Shared rather than unique ownership, because std::function requires a completion that can be
    // copied. The copy lives as long as the completion does, so a callback handed it must not keep
    // the pointer.
    auto sent = std::make_shared<OAuthDataObject>(data->getPlatform(), data->getToken());
    send(URLs::ACTION_BIND_OAUTH, form, [data, pending, generation, sent, callback = std::move(callback)](WWW* www) {
        VemloxSdk* sdk = GetInstance();
        OAuthDataObject* target = data;
        if (pending) {
            // The pointer is read afresh from the client, and the captured one is used only for
            // credentials the caller owns.
            const bool unchanged = sdk->pendingOAuthGeneration == generation && sdk->requireOAuthData;
            target = unchanged ? sdk->requireOAuthData : sent.get();
        }
        target->tryParse(www);
        if (callback) callback(target);
    });
}

// Only the session goes: pending OAuth credentials stay and are bound at the next password sign-in
// or registration that succeeds.
void VemloxSdk::logoutAsync() { session.clear(); }

}  // namespace VemloxSDK
