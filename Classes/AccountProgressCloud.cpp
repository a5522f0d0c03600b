/*
 * Carries the player's progress to and from the account service and turns the coin orders waiting
 * there into coins. Each request installs a callback on the shared client just before it is sent,
 * and the answer arrives there: a download goes to LevelManager, and an exchange list leads to one
 * fulfil request per order. Coins are added only when a fulfil request succeeds. A failed result
 * is logged and changes no progress.
 */
#include "AccountProgressCloud.h"

#include <cstdio>

#include "Lib/Utilities.h"
#include "platform/FlurryHelper.h"
#include "platform/GAManager.h"
#include "sdk/VemloxSdk.h"

using VemloxSDK::VemloxSdk;

namespace {

// Indexed by package number minus one, so package 3 is worth 4500. The number of entries must
// match kPackageCount, which bounds the lookups.
constexpr int kPackageCoins[] = {500, 2200, 4500, 11000};
constexpr int kPackageCount = 4;

std::string productIdOf(int package) { return "com.tarnwix.bramblequox.packagecoin" + std::to_string(package); }

}  // namespace

AccountProgressCloud* AccountProgressCloud::shared() {
    static AccountProgressCloud* cloud = new AccountProgressCloud();
    return cloud;
}

// Compares the whole id with each one the game sells, so an id ending in "packagecoin12" gives 0,
// not package 1.
int AccountProgressCloud::packageNumber(const std::string& productId) {
    for (int package = 1; package <= kPackageCount; ++package) {
        if (productId == productIdOf(package)) return package;
    }
    return 0;
}

int AccountProgressCloud::packageCoins(int package) {
    return package >= 1 && package <= kPackageCount ? kPackageCoins[package - 1] : 0;
}

void AccountProgressCloud::uploadProgress(const std::string& document) {
    VemloxSdk* sdk = VemloxSdk::GetInstance();
    // Success shows nothing; a failed upload is superseded by the next save.
    sdk->onSaveProgress = [](VemloxSDK::IResult* result) {
        if (!result->getSucceeded()) Utilities::pushLog(result->getMessage().c_str());
    };
    sdk->saveProgress(document, document);
}

void AccountProgressCloud::downloadProgress() {
    VemloxSdk* sdk = VemloxSdk::GetInstance();
    sdk->onGetProgress = &AccountProgressCloud::onDownloaded;
    sdk->getProgress(true);
}

void AccountProgressCloud::onDownloaded(VemloxSDK::IResult* result) {
    if (!result->getSucceeded()) {
        Utilities::pushLog(result->getMessage().c_str());
        return;
    }
    // The cast holds only because this callback is installed for progress requests alone; a failed
    // result has already left above.
    auto* progress = static_cast<VemloxSDK::GetProgressResult*>(result);
    LevelManager::getInstance()->LoadDataFromString(progress->getData());
}

void AccountProgressCloud::checkFulFillExchange() {
    VemloxSdk* sdk = VemloxSdk::GetInstance();
    sdk->onGetUnFullFilledExchanges = &AccountProgressCloud::onExchangeList;
    sdk->getUnFullFilledExchanges();
}

void AccountProgressCloud::onExchangeList(VemloxSDK::IResult* result) {
    if (!result->getSucceeded()) {
        Utilities::pushLog(result->getMessage().c_str());
        return;
    }
    auto* list = static_cast<VemloxSDK::GetUnFullFilledExchangesResult*>(result);
    VemloxSdk* sdk = VemloxSdk::GetInstance();
    // All fulfil requests leave at once; the service grants each order once, so a second
    // request for one already fulfilled (two checks overlapping) is refused and grants nothing.
    for (const VemloxSDK::Exchange& exchange : list->getExchanges()) {
        sdk->onFullFillExchange = &AccountProgressCloud::onExchangeFulfilled;
        sdk->fullFillExchange(exchange.getTransactionId().toString());
    }
}

void AccountProgressCloud::onExchangeFulfilled(VemloxSDK::IResult* result) {
    if (!result->getSucceeded()) {
        Utilities::pushLog(result->getMessage().c_str());
        return;
    }
    auto* fulfilled = static_cast<VemloxSDK::FullFillExchangeResult*>(result);
    // The exchange option id is matched against the store product ids: one ending in
    // "packagecoin2" becomes package 2, worth 2200 coins.
    int package = packageNumber(fulfilled->getExchange().getExchangeOptionId());
    if (package == 0) return;  // fulfilled on the service, but nothing this game sells
    int coins = packageCoins(package);
    std::string action = "ExhangeSuccess: packagecoin" + std::to_string(package);
    GAManager::trackingEvent("UX_VemloxPartner", action, "packagecoin" + std::to_string(package), 1);
    FlurryHelper::trackingEvent(action);
    // addCoin also saves the progress, so the granted coins need no separate save here.
    LevelManager::getInstance()->addCoin(coins);
    char message[64];
    std::snprintf(message, sizeof message, "You've earn %d gold", coins);
    Utilities::pushLog(message);
}
