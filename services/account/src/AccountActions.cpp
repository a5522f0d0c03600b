// Registration, password sign-in with its slow-down, and the profile.
#include <algorithm>

#include "AccountRules.h"
#include "AccountService.h"

namespace bq::account {

namespace {

// Copying the code into a std::string makes == compare characters, not pointers. A code other than
// the two tested here gets the password text, so a further name rule needs a line of its own.
std::string ruleMessage(const char* code) {
    std::string text = code;
    if (text == codes::kInvalidUserName) return "Login name cannot contain special characters.";
    if (text == codes::kUserNameLength) return "Login name length from 3 to 20 characters.";
    return "Password must have at least 3 characters.";
}

// The gender text the game sends; an empty or unknown one counts as "other".
int genderFromText(const std::string& text) {
    if (text == "male") return 0;
    if (text == "female") return 1;
    return 2;
}

std::string waitMessage(std::int64_t seconds) {
    return "Too many failed sign-ins for this name. Try again in " + std::to_string(seconds) +
           (seconds == 1 ? " second." : " seconds.");
}

} // namespace

// The rules are tested before the hash, so a refused form costs no argon2id work. No lookup checks
// for a taken name or e-mail: createAccount's outcome tells.
Reply AccountService::registerAccount(Call& call) {
    Account account;
    account.userName = call.field("username");
    const std::string& password = call.field("password");
    if (const char* fault = userNameFault(account.userName)) return refusal(fault, ruleMessage(fault));
    if (const char* fault = passwordFault(password)) return refusal(fault, ruleMessage(fault));
    // Folded just as signIn() folds it, so "Alice" and "alice" name one account.
    account.userName = lowerCase(account.userName);
    account.email = lowerCase(call.optional("email"));
    account.nickName = call.optional("nickname");
    // The name is already folded here: "Alice" without a nickname becomes "alice".
    if (account.nickName.empty()) account.nickName = account.userName;
    account.gender = genderFromText(call.optional("gender"));
    account.passwordHash = hashPassword(password);
    switch (store_.createAccount(account, now())) {
    case Outcome::UserNameTaken: return refusal(codes::kExistingUserName, "This login name is taken.");
    case Outcome::EmailTaken: return refusal(codes::kExistingEmail, "This e-mail address belongs to another account.");
    default: break;
    }
    return sessionReply(account);
}

// The attempt is claimed before the slow hash, not recorded after it, so sign-ins running side by
// side each pass the claim first. Only a match clears the name's failures.
Reply AccountService::signIn(Call& call) {
    const std::string userName = lowerCase(call.field("username"));
    const std::string& password = call.field("password");
    // A name the rules refuse has no account: it is answered at once and costs no store row.
    if (userNameFault(userName)) return refusal(codes::kWrongUserOrPassword, "Wrong login name or password.");
    std::int64_t at = now();
    AccountStore::SignInClaim claim =
        store_.claimSignInAttempt(userName, at, settings_.signInFailuresAllowed, settings_.failureWindowSeconds,
                                  settings_.lockSeconds);
    // At least 1, so the message can't ask for a wait of 0 seconds. Locked until 1030 and asked at
    // 1012, it says 18.
    if (!claim.mayTry) return refusal(codes::kTooManyAttempts, waitMessage(std::max<std::int64_t>(claim.lockedUntil - at, 1)));

    // In the test below passwordMatches must stay left of `&& account`: the other way round, an
    // unknown name would skip the hash and answer faster.
    std::optional<Account> account = store_.accountByName(userName);
    // An unknown name costs as much as a wrong password, and counts against the name alike.
    bool matches = passwordMatches(account ? account->passwordHash : decoyHash(), password) && account;
    if (!matches) {
        std::string message = "Wrong login name or password.";
        // A lock that already holds after this claim is told with the failure, not first at the
        // next try.
        if (claim.lockedUntil > at) message += " " + waitMessage(claim.lockedUntil - at);
        return refusal(codes::kWrongUserOrPassword, message);
    }
    store_.clearFailedSignIns(userName);
    // A match implies an account, so the dereference holds.
    return sessionReply(*account);
}

Reply AccountService::profile(Call& call) {
    std::optional<Account> account = store_.accountById(call.accountId);
    if (!account) return refusal(codes::kInvalidSession, "Your session has ended. Please sign in again.");
    return success([&](JsonWriter& json) { writeProfile(json, *account); });
}

// A field missing from the form stays nullopt, while one sent empty is passed on as a value; an
// empty gender thus becomes 2. The reply comes from profile(), which reads the account again and
// refuses if it is gone.
Reply AccountService::editProfile(Call& call) {
    std::optional<std::string> email, nickName;
    if (const std::string* value = call.form.find("email")) email = lowerCase(*value);
    if (const std::string* value = call.form.find("nickname")) nickName = *value;
    std::optional<int> gender;
    if (const std::string* value = call.form.find("gender")) gender = genderFromText(*value);
    if (store_.editProfile(call.accountId, email, nickName, gender) == Outcome::EmailTaken) {
        return refusal(codes::kExistingEmail, "This e-mail address belongs to another account.");
    }
    return profile(call);
}

} // namespace bq::account
