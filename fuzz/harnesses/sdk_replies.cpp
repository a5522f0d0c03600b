// Every reply body the account client reads: the envelope (success, message, error code) and
// the members each kind of result reads on success (profile, session, progress, one exchange,
// the exchange list), whatever JSON or non-JSON the service or a man in the middle sends.
#include "AccountProgressCloud.h"
#include "FuzzSupport.h"
#include "sdk/Constants.h"
#include "sdk/JSONObject.h"
#include "sdk/Results.h"

using namespace VemloxSDK;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bq::fuzz::quietEngineLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JSONObject json(std::string(reinterpret_cast<const char*>(data), size));
    json.getField(Constants::RESPONSE_SUCCESS);
    errorFromCode(json.getField(Constants::RESPONSE_ERROR_CODE));
    json.getField(Constants::RESPONSE_MESSAGE);

    ProfileResult profile;
    profile.onParse(json);
    UserProfile user = profile.getProfile();
    user.getUserName();
    user.getVemloxToken();

    LoginResult login;
    login.onParse(json);
    login.getSession();

    GetProgressResult progress;
    progress.onParse(json);
    progress.getData();

    FullFillExchangeResult one;
    one.onParse(json);
    AccountProgressCloud::packageCoins(AccountProgressCloud::packageNumber(one.getExchange().getExchangeOptionId()));

    GetUnFullFilledExchangesResult list;
    list.onParse(json);
    for (const Exchange& exchange : list.getExchanges()) {
        int package = AccountProgressCloud::packageNumber(exchange.getExchangeOptionId());
        BQ_FUZZ_CHECK(AccountProgressCloud::packageCoins(package) >= 0);
        exchange.getQuantity();
        exchange.getTransactionId();
    }
    return 0;
}
