#pragma once
// The game's client of the account service: keeps the session id, composes each action's form,
// and delivers each reply, turned into its result, to the callback the game installed.
//
// Every operation has a plain form, which tests its guard (the callback installed and, for the
// account's own data, a session) and does nothing at all when it fails, and an ...Async form
// that always sends. Completions read the callback installed when the reply arrives. Nothing
// of a password or a session id is ever logged. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "sdk/Enums.h"
#include "sdk/GameStats.h"
#include "sdk/Guid.h"
#include "sdk/Results.h"
#include "sdk/SdkSingleton.h"

namespace VemloxSDK {

class WWWForm;

class VemloxSdk : public Singleton<VemloxSdk> {
public:
    using ResultCallback = std::function<void(IResult*)>;

    ~VemloxSdk() override;

    virtual bool getUseLiveServer() const { return useLiveServer; }
    virtual void setUseLiveServer(bool live) { useLiveServer = live; }
    virtual std::string getSession() const { return session; }
    virtual void setSession(const std::string& id) { session = id; }
    // The pending OAuth credentials (owned here); setting replaces without deleting the old ones.
    virtual OAuthDataObject* getRequireOAuthData() const { return requireOAuthData; }
    virtual void setRequireOAuthData(OAuthDataObject* data) {
        requireOAuthData = data;
        ++pendingOAuthGeneration;
    }

    // The identifier this game sends as "game_id".
    static Guid gameId();

    // --- plain forms (what the game calls) -------------------------------------------------------
    void login(const std::string& userName, const std::string& password);
    void login(SocialPlatforms platform, const std::string& token);
    void registerWith(const std::string& userName, const std::string& password, const std::string& email,
                      const std::string& nickName, Gender gender, const std::string& referralCode);
    void getProfile();
    void editProfile(const std::string& email, const std::string& nickName, Gender gender);
    void getProgress(bool sendData);
    void saveProgress(const std::string& data, const std::string& meta);
    void updateGameStats(const GameStats& stats);
    void getUnFullFilledExchanges();
    void fullFillExchange(const std::string& transactionId);
    void rejectExchange(const std::string& transactionId);
    void updateExternalExchange(const Guid& transactionId, const std::string& exchangeOptionId);
    void unBindOauth(SocialPlatforms platform, const std::string& token);
    // Forgets the session; nothing is sent.
    void logout();

    // --- asynchronous forms (always send) --------------------------------------------------------
    void loginAsync(const std::string& userName, const std::string& password);
    void loginAsync(SocialPlatforms platform, const std::string& token);
    void registerAsync(const std::string& userName, const std::string& password, const std::string& email,
                       const std::string& nickName, Gender gender, const std::string& referralCode);
    void getProfileAsync();
    void editProfileAsync(const std::string& email, const std::string& nickName, Gender gender);
    void getProgressAsync(bool sendData);
    void saveProgressAsync(const std::string& data, const std::string& meta);
    void updateGameStatsAsync(const GameStats& stats);
    void getUnFullFilledExchangesAsync();
    void fullFillExchangeAsync(const std::string& transactionId);
    void rejectExchangeAsync(const std::string& transactionId);
    void updateExternalExchangeAsync(const Guid& transactionId, const std::string& exchangeOptionId);
    void unBindOauthAsync(SocialPlatforms platform, const std::string& token);
    // Binds `data` to the signed-in account; tryParse fills `data` itself (not deleted here),
    // which then goes to `callback` when there is one.
    void bindOauthAsync(OAuthDataObject* data, ResultCallback callback);
    void logoutAsync();

    ResultCallback onLogin;
    ResultCallback onRegister;
    ResultCallback onGetProfile;
    ResultCallback onEditProfile;
    ResultCallback onGetProgress;
    ResultCallback onSaveProgress;
    ResultCallback onUpdateGameStats;
    ResultCallback onGetUnFullFilledExchanges;
    ResultCallback onFullFillExchange;
    ResultCallback onUpdateExternalExchange;
    ResultCallback onRejectExchange;

private:
    friend class Singleton<VemloxSdk>;
    VemloxSdk() = default;

    bool hasSession() const { return !session.empty(); }
    // A form opened with "session" and "game_id".
    WWWForm sessionForm() const;
    void send(const char* path, const WWWForm& form, std::function<void(WWW*)> completion);
    // The password sign-in and registration completions: keep the session, then bind pending
    // OAuth credentials or deliver the result.
    template <class ResultType>
    void completeAccountRequest(WWW* www, ResultCallback VemloxSdk::*callback);

    bool useLiveServer = false;
    std::string session;
    OAuthDataObject* requireOAuthData = nullptr;
    // Counts replacements of requireOAuthData, so a bind that answers late knows whether the
    // credentials it was sent for are still the pending ones.
    unsigned pendingOAuthGeneration = 0;
};

}  // namespace VemloxSDK
