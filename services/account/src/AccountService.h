#pragma once
// The service's actions, apart from HTTP: each takes the decoded form of one POST under
// /api/1/ and gives the reply. Files: AccountService.cpp (dispatch, sessions, shared checks),
// AccountActions.cpp (register, sign-in, profile), GameActions.cpp (progress, statistics),
// ExchangeActions.cpp (exchanges), OAuthActions.cpp (OAuth identities).

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <string>

#include "AccountStore.h"
#include "Forms.h"
#include "Replies.h"
#include "Secrets.h"
#include "account/ServiceSettings.h"

namespace bq::account {

class AccountService {
public:
    AccountService(AccountStore& store, ServiceSettings settings);

    // `action` is the path below /api/1/ ("account/login-password"); `body` the raw form.
    Reply handle(const std::string& action, const std::string& body);
    bool hasAction(const std::string& action) const { return actions_.count(action) != 0; }
    std::int64_t now() const;

private:
    // A form field that must be there; its absence is the caller's fault (400).
    class MissingField : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    struct Call {
        const Form& form;
        std::string gameId;
        std::int64_t accountId = 0; // set for actions that need a session
        const std::string& field(const std::string& name) const;
        std::string optional(const std::string& name) const;
    };
    using Action = Reply (AccountService::*)(Call&);
    struct ActionInfo {
        Action run;
        bool needsSession;
    };

    Reply registerAccount(Call& call);
    Reply signIn(Call& call);
    Reply profile(Call& call);
    Reply editProfile(Call& call);
    Reply getProgress(Call& call);
    Reply saveProgress(Call& call);
    Reply updateGameStats(Call& call);
    Reply unfulfilledExchanges(Call& call);
    Reply fulfilExchange(Call& call);
    Reply rejectExchange(Call& call);
    Reply updateExternalExchange(Call& call);
    Reply signInWithOAuth(Call& call);
    Reply connectOAuth(Call& call);
    Reply disconnectOAuth(Call& call);
    Reply checkOAuth(Call& call);

    Reply settle(Call& call, ExchangeState to);
    // A new session for the account, answered as sign-in and registration answer.
    Reply sessionReply(const Account& account);
    // The provider name when it is one this service knows, else empty.
    static std::string provider(const std::string& service);

    AccountStore& store_;
    ServiceSettings settings_;
    PasswordCost cost_;
    std::string hashPassword(const std::string& password);
    bool passwordMatches(const std::string& hash, const std::string& password);

    std::counting_semaphore<1024> hashing_; // bounds the memory that hashes take at once
    // Verified against when the name is unknown, so timing tells nothing; made on first need,
    // so that starting the service costs no hash.
    const std::string& decoyHash();
    std::once_flag decoyMade_;
    std::string decoyHash_;
    std::map<std::string, ActionInfo> actions_;
    // Expired sessions and ended runs of sign-in attempts are deleted at start and then at most
    // once an hour, by the sign-in (or registration) that finds the hour over.
    void tidyUp(std::int64_t now);
    std::atomic<std::int64_t> nextTidyUp_{0};
};

} // namespace bq::account
