#pragma once
// LevelManager's progress on the account service, through VemloxSdk: the upload after a save,
// the download merged by LevelManager::LoadDataFromString and the redemption of coin packages
// the service holds for the player. Every call re-installs the client's callbacks it needs.

#include <string>

#include "LevelManager.h"

namespace VemloxSDK { class IResult; }

class AccountProgressCloud : public ProgressCloud {
public:
    // The one instance the game installs at start-up (never destroyed).
    static AccountProgressCloud* shared();

    void uploadProgress(const std::string& document) override;
    void downloadProgress() override;
    void checkFulFillExchange() override;

    // The coins of store product `productId` ("com.tarnwix.bramblequox.packagecoin1" to 4), and
    // its package number; 0 for anything else.
    static int packageNumber(const std::string& productId);
    static int packageCoins(int package);

private:
    static void onDownloaded(VemloxSDK::IResult* result);
    static void onExchangeList(VemloxSDK::IResult* result);
    static void onExchangeFulfilled(VemloxSDK::IResult* result);
};
