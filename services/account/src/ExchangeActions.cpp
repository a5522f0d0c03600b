// Exchanges an operator granted, fetched and settled by the game; purchases made elsewhere.
#include "AccountService.h"

namespace bq::account {

// Settles nothing: an exchange stays in this list until it is fulfilled, rejected or revoked.
Reply AccountService::unfulfilledExchanges(Call& call) {
    std::vector<ExchangeRecord> pending = store_.pendingExchanges(call.accountId, call.gameId);
    return success([&](JsonWriter& json) { writeExchangeList(json, pending); });
}

Reply AccountService::fulfilExchange(Call& call) { return settle(call, ExchangeState::Fulfilled); }

Reply AccountService::rejectExchange(Call& call) { return settle(call, ExchangeState::Rejected); }

// The store decides in one conditional update, so when a fulfil and a reject arrive together one
// gets Done and the other AlreadyProcessed.
Reply AccountService::settle(Call& call, ExchangeState to) {
    ExchangeRecord record;
    // Account and game are part of the lookup, so another player's transaction id is answered just
    // like one that does not exist.
    switch (store_.settleExchange(call.field("transaction_id"), call.accountId, call.gameId, to, now(), record)) {
    case Outcome::Done: return success([&](JsonWriter& json) { writeExchange(json, record); });
    case Outcome::AlreadyProcessed: return refusal(codes::kAlreadyProcessed, "This exchange was already processed.");
    default: return refusal(codes::kInvalidTransaction, "There is no such exchange for this account.");
    }
}

Reply AccountService::updateExternalExchange(Call& call) {
    const std::string& transactionId = call.field("transaction_id");
    const std::string& option = call.field("exchange_option_identifier");
    if (transactionId.empty()) return refusal(codes::kInvalidTransaction, "The exchange has no transaction id.");
    if (option.empty()) return faultReply(400, codes::kBadRequest, "\"exchange_option_identifier\" is empty");
    // There is no lookup beforehand: the insert itself detects a repeat, so a purchase sent twice
    // at once is recorded once and the second call is refused.
    if (store_.recordExternalExchange(call.accountId, call.gameId, transactionId, option, now()) != Outcome::Done) {
        return refusal(codes::kAlreadyProcessed, "This exchange was already processed.");
    }
    return success();
}

} // namespace bq::account
