// The player's progress and statistics, per account and game.
#include <rapidjson/document.h>

#include "AccountService.h"

namespace bq::account {

Reply AccountService::getProgress(Call& call) {
    auto saved = store_.progress(call.accountId, call.gameId);
    // "send_data" "false" asks for the meta alone; anything else (the game sends "true") for both.
    bool sendData = call.optional("send_data") != "false";
    std::string data = saved && sendData ? saved->first : std::string();
    std::string meta = saved ? saved->second : std::string();
    return success([&](JsonWriter& json) {
        writeString(json, "data", data);
        writeString(json, "meta", meta);
    });
}

Reply AccountService::saveProgress(Call& call) {
    store_.saveProgress(call.accountId, call.gameId, call.field("data"), call.optional("meta"), now());
    return success();
}

Reply AccountService::updateGameStats(Call& call) {
    const std::string& stats = call.field("stats");
    rapidjson::Document document;
    document.Parse(stats.data(), stats.size());
    if (document.HasParseError() || !document.IsArray()) {
        return faultReply(400, codes::kBadRequest, "\"stats\" is not a JSON array");
    }
    store_.saveStats(call.accountId, call.gameId, stats, now());
    return success();
}

} // namespace bq::account
