/*
 * Turns an action name and a raw form body into a reply. A table maps each name to a member
 * function; handle parses the form, checks the game and, where the table asks for it, the session,
 * and then runs the function. Missing fields and other failures travel as exceptions to handle,
 * which makes them 400 or 500 replies. sessionReply gives out a new session id but stores its
 * digest, and handle digests the id it receives to find the account again.
 */
#include "AccountService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace bq::account {

namespace {

// hardware_concurrency may return 0, and the clamp then still leaves one slot; with none, each
// hash would wait for ever. The upper bound is the semaphore's template maximum: asked 5000 gives
// 1024.
std::ptrdiff_t hashSlots(int asked) {
    int slots = asked > 0 ? asked : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(slots, 1, 1024);
}

// Holds one of the hashing slots for its lifetime.
class HashSlot {
public:
    explicit HashSlot(std::counting_semaphore<1024>& slots) : slots_(slots) { slots_.acquire(); }
    ~HashSlot() { slots_.release(); }
    // A copy would release a slot that it never acquired.
    HashSlot(const HashSlot&) = delete;
    HashSlot& operator=(const HashSlot&) = delete;

private:
    std::counting_semaphore<1024>& slots_;
};

} // namespace

// settings_ is declared before hashing_ and so is already filled when hashing_ reads it; swapping
// the two declarations would break this.
AccountService::AccountService(AccountStore& store, ServiceSettings settings)
    : store_(store), settings_(std::move(settings)), hashing_(hashSlots(settings_.hashesAtOnce)) {
    cost_ = PasswordCost::interactive();
    if (settings_.passwordOperations > 0) cost_.operations = settings_.passwordOperations;
    if (settings_.passwordMemoryBytes > 0) cost_.memoryBytes = settings_.passwordMemoryBytes;
    // The flag is needsSession. Functions entered with false run with accountId 0.
    actions_ = {
        {"account/register", {&AccountService::registerAccount, false}},
        {"account/login-password", {&AccountService::signIn, false}},
        {"account/login-oauth", {&AccountService::signInWithOAuth, false}},
        {"account/connect-oauth", {&AccountService::connectOAuth, true}},
        {"account/disconnect-oauth", {&AccountService::disconnectOAuth, true}},
        {"account/check-oauth-connection", {&AccountService::checkOAuth, true}},
        {"account/profile", {&AccountService::profile, true}},
        {"account/profile-edit", {&AccountService::editProfile, true}},
        {"game/get-progress", {&AccountService::getProgress, true}},
        {"game/save-progress", {&AccountService::saveProgress, true}},
        {"game/update-game-stats", {&AccountService::updateGameStats, true}},
        {"transaction/fulfill-exchange", {&AccountService::fulfilExchange, true}},
        {"transaction/get-unfulfilled-exchanges", {&AccountService::unfulfilledExchanges, true}},
        {"transaction/update-external-exchange", {&AccountService::updateExternalExchange, true}},
        {"transaction/reject-exchange", {&AccountService::rejectExchange, true}},
    };
    // Runs DELETE statements, so the tables must exist before the service is built.
    tidyUp(now());
}

std::string AccountService::hashPassword(const std::string& password) {
    HashSlot slot(hashing_);
    return account::hashPassword(password, cost_);
}

bool AccountService::passwordMatches(const std::string& hash, const std::string& password) {
    HashSlot slot(hashing_);
    return account::passwordMatches(hash, password);
}

const std::string& AccountService::decoyHash() {
    // A throw leaves the flag unset, and a later call tries again. hashPassword takes a slot, so
    // the caller must not hold one: with a single slot it would wait for itself.
    std::call_once(decoyMade_, [this] { decoyHash_ = hashPassword(newSessionId()); });
    return decoyHash_;
}

std::int64_t AccountService::now() const {
    if (settings_.clock) return settings_.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const std::string& AccountService::Call::field(const std::string& name) const {
    const std::string* value = form.find(name);
    if (!value) throw MissingField("the form lacks the field \"" + name + "\"");
    return *value;
}

// A missing field and an empty one look the same to the caller.
std::string AccountService::Call::optional(const std::string& name) const {
    const std::string* value = form.find(name);
    return value ? *value : std::string();
}

Reply AccountService::handle(const std::string& action, const std::string& body) {
    auto found = actions_.find(action);
    if (found == actions_.end()) {
        // The path is named back only when it is short readable text (a reply must be UTF-8).
        const bool nameable = action.size() <= 64 && isUtf8(action);
        return faultReply(404, codes::kBadRequest,
                          nameable ? "there is no action \"" + action + "\"" : std::string("there is no such action"));
    }
    std::string error;
    std::optional<Form> form = Form::parse(body, error);
    if (!form) return faultReply(400, codes::kBadRequest, error);
    try {
        Call call{*form, {}, 0};
        call.gameId = call.field("game_id");
        if (!store_.isKnownGame(call.gameId)) return refusal(codes::kUnknownGame, "This game is not known to the service.");
        if (found->second.needsSession) {
            const std::string& session = call.field("session");
            std::optional<std::int64_t> account = store_.sessionAccount(secretDigest(session), now());
            if (!account) return refusal(codes::kInvalidSession, "Your session has ended. Please sign in again.");
            call.accountId = *account;
        }
        return (this->*found->second.run)(call);
    } catch (const MissingField& missing) {
        // This handler must stand first: MissingField is a std::exception too and would otherwise
        // be answered with 500.
        return faultReply(400, codes::kBadRequest, missing.what());
    } catch (const std::exception& fault) {
        // The reason goes to the operator's log; the player learns only that it was not his fault.
        std::fprintf(stderr, "bq-account: %s failed: %s\n", action.c_str(), fault.what());
        return faultReply(500, codes::kServerError, "The account service could not answer. Please try again later.");
    }
}

void AccountService::tidyUp(std::int64_t at) {
    std::int64_t due = nextTidyUp_.load();
    // Callers that read the same due time race here and one wins, as the exchange changes the
    // value the others expect. With due 7000, a call at 7200 sweeps and sets 10800.
    if (at < due || !nextTidyUp_.compare_exchange_strong(due, at + 3600)) return; // one caller does it
    store_.deleteExpiredSessions(at);
    store_.deleteStaleSignInAttempts(at - settings_.failureWindowSeconds, at);
}

Reply AccountService::sessionReply(const Account& account) {
    std::string session = newSessionId();
    std::int64_t at = now();
    tidyUp(at);
    // The end is fixed here; sessionAccount does not extend it on use.
    store_.createSession(secretDigest(session), account.id, at + settings_.sessionSeconds);
    return success([&](JsonWriter& json) {
        writeString(json, "session", session);
        writeProfile(json, account);
    });
}

std::string AccountService::provider(const std::string& service) {
    return (service == "none" || service == "facebook") ? service : std::string();
}

} // namespace bq::account
