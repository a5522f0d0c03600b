// The progress kept on the account service: the merge of a downloaded save document, the upload
// after each save and the look-up of coin packages waiting there (through the ProgressCloud the
// account client installs).
#include <string>

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/Settings.h"

void LevelManager::LoadDataFromString(const std::string& text) {
    engine::Settings* settings = engine::Settings::getInstance();
    bool signedInBefore = settings->getBoolForKey("signinbefore", false);
    std::string latestId = settings->getStringForKey("latestid", "");
    bool sameAccount = !latestId.empty() && latestId == settings->getStringForKey("username", "");
    // This device has been signed out of one account and now signs in to another.
    bool anotherAccount = signedInBefore && !sameAccount;

    if (text.empty()) {
        // The account has no progress on the service yet. The device's progress is the player's
        // own (played offline before registering, say): it is kept and becomes the account's.
        // Only another account's progress is not handed on: that device starts a fresh game.
        if (anotherAccount) {
            saveData = freshSaveData();
            currMapId = 0;
            saveDataUser();
        } else {
            uploadProgress();
        }
        return;
    }
    strSaveData downloaded = saveData;
    if (!readSaveDocument(text, downloaded)) return;

    // One whole record wins: another account's, or one that has reached further.
    bool adopt = anotherAccount || saveData.playableid < downloaded.playableid;
    if (!adopt) return;
    saveData = downloaded;
    currMapId = downloaded.lastplay;
}

void LevelManager::uploadProgress() {
    if (!GameManager::getInstance()->isSignedIn || !progressCloud) return;
    updateFreshFlag();
    progressCloud->uploadProgress(getSaveDataToString());
}

void LevelManager::getProgressUserData() {
    if (progressCloud) progressCloud->downloadProgress();
}

void LevelManager::checkFulFillExchange() {
    if (progressCloud) progressCloud->checkFulFillExchange();
}
