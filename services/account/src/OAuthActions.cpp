// OAuth identities. Nothing here can ask a provider whether a token is genuine, so a token
// counts only once an operator has registered it (bq-account bind-oauth); tokens are kept as
// digests, like sessions.
#include "AccountService.h"

namespace bq::account {

namespace {

const char* kUnsupportedMessage = "This sign-in service is not supported.";

} // namespace

// An empty token, an unregistered one and a registered one bound to nobody all get the same
// answer.
Reply AccountService::signInWithOAuth(Call& call) {
    std::string name = provider(call.field("service"));
    if (name.empty()) return refusal(codes::kUnsupportedProvider, kUnsupportedMessage);
    const std::string& token = call.field("token");
    std::int64_t owner = 0;
    // The order matters: `owner` means something only after identityAccount returned Done, and
    // even then 0 stands for an unbound identity.
    if (token.empty() || store_.identityAccount(name, secretDigest(token), owner) != Outcome::Done || owner == 0) {
        return refusal(codes::kNonExistingOAuth, "This sign-in is not connected to an account.");
    }
    std::optional<Account> account = store_.accountById(owner);
    if (!account) return refusal(codes::kNonExistingOAuth, "This sign-in is not connected to an account.");
    return sessionReply(*account);
}

// Binds a registered identity to the signed-in account; it can't register one.
Reply AccountService::connectOAuth(Call& call) {
    std::string name = provider(call.field("service"));
    if (name.empty()) return refusal(codes::kUnsupportedProvider, kUnsupportedMessage);
    std::string token = call.optional("token");
    if (token.empty()) return refusal(codes::kNonExistingOAuth, "There is no sign-in to connect.");
    switch (store_.bindIdentity(name, secretDigest(token), call.accountId)) {
    case Outcome::Done: return success();
    case Outcome::TakenByOther: return refusal(codes::kExistingOAuth, "This sign-in belongs to another account.");
    // Also the answer when a different identity of the same provider is on this account, so
    // replacing one takes a disconnectOAuth first.
    case Outcome::AlreadyBound:
        return refusal(codes::kOAuthConnected, "This account is already connected to " + name + ".");
    // Left over is Unknown: no operator registered this token.
    default: return refusal(codes::kNonExistingOAuth, "This sign-in is not known to the service.");
    }
}

Reply AccountService::disconnectOAuth(Call& call) {
    std::string name = provider(call.field("service"));
    if (name.empty()) return refusal(codes::kUnsupportedProvider, kUnsupportedMessage);
    // The token must be given again, and its digest is matched together with the account, so a
    // player can't release an identity that belongs to someone else.
    if (store_.unbindIdentity(name, secretDigest(call.field("token")), call.accountId) != Outcome::Done) {
        return refusal(codes::kOAuthNotConnected, "This account is not connected to that sign-in.");
    }
    return success();
}

// Asks by account and provider alone, without a token. A missing connection is reported as a
// refusal, so "connected" is never sent as false.
Reply AccountService::checkOAuth(Call& call) {
    std::string name = provider(call.field("service"));
    if (name.empty()) return refusal(codes::kUnsupportedProvider, kUnsupportedMessage);
    if (!store_.hasIdentity(call.accountId, name)) {
        return refusal(codes::kOAuthNotConnected, "This account is not connected to " + name + ".");
    }
    return success([](JsonWriter& json) {
        json.Key("connected");
        json.Bool(true);
    });
}

} // namespace bq::account
