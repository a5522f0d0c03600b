// The saved progress: the save file (the record's 820-byte image) and the save document (XML).
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include <tinyxml2.h>

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/FileUtils.h"
#include "engine/Settings.h"

namespace {

const char* const kSaveFile = "userdata.dat";

using SaveImage = std::array<uint8_t, kSaveDataSize>;

// The image is little-endian whatever the host, field by field at the record's offsets.
void putInt(uint8_t* at, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t getInt(const uint8_t* at) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

SaveImage encode(const strSaveData& data) {
    SaveImage image{};  // padding stays zero
    image[offsetof(strSaveData, isfresh)] = data.isfresh ? 1 : 0;
    putInt(&image[offsetof(strSaveData, currcoin)], data.currcoin);
    putInt(&image[offsetof(strSaveData, lastplay)], data.lastplay);
    putInt(&image[offsetof(strSaveData, playableid)], data.playableid);
    for (int i = 0; i < kMaxLevels; ++i) {
        putInt(&image[offsetof(strSaveData, highscore) + 4 * i], data.highscore[i]);
        putInt(&image[offsetof(strSaveData, star) + 4 * i], data.star[i]);
    }
    for (int i = 0; i < kBoosterCount; ++i) image[offsetof(strSaveData, items) + i] = data.items[i] ? 1 : 0;
    return image;
}

strSaveData decode(const SaveImage& image) {
    strSaveData data;
    data.isfresh = image[offsetof(strSaveData, isfresh)] != 0;
    data.currcoin = getInt(&image[offsetof(strSaveData, currcoin)]);
    data.lastplay = getInt(&image[offsetof(strSaveData, lastplay)]);
    data.playableid = getInt(&image[offsetof(strSaveData, playableid)]);
    for (int i = 0; i < kMaxLevels; ++i) {
        data.highscore[i] = getInt(&image[offsetof(strSaveData, highscore) + 4 * i]);
        data.star[i] = getInt(&image[offsetof(strSaveData, star) + 4 * i]);
    }
    for (int i = 0; i < kBoosterCount; ++i) data.items[i] = image[offsetof(strSaveData, items) + i] != 0;
    return data;
}

int clampLevel(int index) { return std::clamp(index, 0, kMaxLevels - 1); }

tinyxml2::XMLElement* addTextElement(tinyxml2::XMLElement* parent, const char* name, const char* text) {
    tinyxml2::XMLElement* element = parent->InsertNewChildElement(name);
    element->SetText(text);
    return element;
}

tinyxml2::XMLElement* addIntElement(tinyxml2::XMLElement* parent, const char* name, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return addTextElement(parent, name, text);
}

const char* boolText(bool value) { return value ? "true" : "false"; }

bool textIs(const tinyxml2::XMLElement* element, const char* expected) {
    const char* text = element ? element->GetText() : nullptr;
    return text && std::strcmp(text, expected) == 0;
}

}  // namespace

strSaveData LevelManager::freshSaveData() {
    strSaveData data;
    data.isfresh = true;
    data.currcoin = kFreshCoins;
    return data;
}

std::string LevelManager::getSaveFilePath() const {
    return engine::FileUtils::getInstance()->getWritablePath() + kSaveFile;
}

// --- the save file -----------------------------------------------------------------------------

void LevelManager::loadDataUser() {
    // A save cut short by a kill leaves its temporary file; the save itself is whole.
    engine::FileUtils::removeAbandonedTemporaries(getSaveFilePath());
    std::FILE* file = std::fopen(getSaveFilePath().c_str(), "rb");
    if (!file) {
        createDataUser();
        return;
    }
    // A damaged (short) file keeps the fresh-game values behind the bytes it has; a longer one
    // is read for its first 820 bytes.
    SaveImage image = encode(freshSaveData());
    size_t got = std::fread(image.data(), 1, image.size(), file);
    (void)got;
    std::fclose(file);
    saveData = decode(image);
    saveData.lastplay = clampLevel(saveData.lastplay);
    saveData.playableid = clampLevel(saveData.playableid);
}

void LevelManager::createDataUser() {
    saveData = freshSaveData();
    saveDataUser();
}

void LevelManager::saveDataUser() {
    SaveImage image = encode(saveData);
    // Written beside and renamed over, so an interrupted save leaves the old file or the new one.
    if (!engine::FileUtils::writeFileAtomically(getSaveFilePath(), image.data(), image.size())) return;
    uploadProgress();
}

void LevelManager::saveScore(bool save, bool skip) {
    int i = clampLevel(currMapId);
    saveData.highscore[i] = std::max(saveData.highscore[i], current.score);
    int stars = skip ? 0 : getCurrStar();
    if (stars > saveData.star[i]) saveData.star[i] = stars;
    saveData.lastplay = i;
    if (i > saveData.playableid) saveData.playableid = i;
    if (save) saveDataUser();
}

// --- the save document -------------------------------------------------------------------------

void LevelManager::updateFreshFlag() {
    if (saveData.currcoin != kFreshCoins || saveData.lastplay != 0 || saveData.playableid != 0) {
        saveData.isfresh = false;
    }
}

std::string LevelManager::getSaveDataToString() const {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* root = document.NewElement("savedata");
    document.InsertEndChild(root);
    addIntElement(root, "currcoin", saveData.currcoin);
    addTextElement(root, "isfresh", boolText(saveData.isfresh));
    addIntElement(root, "playableid", saveData.playableid);
    addIntElement(root, "lastplay", saveData.lastplay);
    tinyxml2::XMLElement* highscore = root->InsertNewChildElement("highscore");
    for (int i = 0; i < kMaxLevels; ++i) {
        tinyxml2::XMLElement* entry = highscore->InsertNewChildElement("highscoredata");
        addIntElement(entry, "level", i);
        addIntElement(entry, "star", saveData.star[i]);
        addIntElement(entry, "score", saveData.highscore[i]);
    }
    tinyxml2::XMLElement* items = root->InsertNewChildElement("items");
    for (int i = 0; i < kBoosterCount; ++i) {
        tinyxml2::XMLElement* item = items->InsertNewChildElement("item");
        addIntElement(item, "id", i);
        addTextElement(item, "state", boolText(saveData.items[i]));
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return printer.CStr();
}

bool LevelManager::readSaveDocument(const std::string& text, strSaveData& record) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement("savedata");
    if (!root) return false;

    const tinyxml2::XMLElement* element = root->FirstChildElement("currcoin");
    record.currcoin = element ? toInt(element->GetText()) : kFreshCoins;
    element = root->FirstChildElement("playableid");
    record.playableid = clampLevel(element ? toInt(element->GetText()) : 0);
    element = root->FirstChildElement("lastplay");
    record.lastplay = clampLevel(element ? toInt(element->GetText()) : 0);
    element = root->FirstChildElement("isfresh");
    record.isfresh = element ? textIs(element, "true") : true;

    if (const tinyxml2::XMLElement* list = root->FirstChildElement("highscore")) {
        for (const tinyxml2::XMLElement* entry = list->FirstChildElement("highscoredata"); entry;
             entry = entry->NextSiblingElement("highscoredata")) {
            loadHighScoreData(record, entry);
        }
    }
    if (const tinyxml2::XMLElement* list = root->FirstChildElement("items")) {
        for (const tinyxml2::XMLElement* item = list->FirstChildElement("item"); item;
             item = item->NextSiblingElement("item")) {
            loadItemData(record, item);
        }
    }
    return true;
}

void LevelManager::loadHighScoreData(strSaveData& record, const tinyxml2::XMLElement* node) {
    if (!node) return;
    const tinyxml2::XMLElement* level = node->FirstChildElement("level");
    const tinyxml2::XMLElement* star = node->FirstChildElement("star");
    const tinyxml2::XMLElement* score = node->FirstChildElement("score");
    if (!level || !star || !score) return;
    int index = toInt(level->GetText());
    if (index < 0 || index >= kMaxLevels) return;
    record.highscore[index] = toInt(score->GetText());
    record.star[index] = toInt(star->GetText());
}

void LevelManager::loadItemData(strSaveData& record, const tinyxml2::XMLElement* node) {
    if (!node) return;
    const tinyxml2::XMLElement* id = node->FirstChildElement("id");
    const tinyxml2::XMLElement* state = node->FirstChildElement("state");
    if (!id || !state) return;
    int index = toInt(id->GetText());
    if (index < 0 || index >= kBoosterCount) return;
    record.items[index] = textIs(state, "true");
}

void LevelManager::LoadDataFromString(const std::string& text) {
    if (text.empty()) {
        // The account has no progress on the service yet: start it from a fresh game.
        saveData = freshSaveData();
        saveDataUser();
        return;
    }
    strSaveData downloaded = saveData;
    if (!readSaveDocument(text, downloaded)) return;

    engine::Settings* settings = engine::Settings::getInstance();
    bool signedInBefore = settings->getBoolForKey("signinbefore", false);
    std::string latestId = settings->getStringForKey("latestid", "");
    bool sameAccount = !latestId.empty() && latestId == settings->getStringForKey("username", "");
    // One whole record wins: another account's, or one that has reached further.
    bool adopt = (signedInBefore && !sameAccount) || saveData.playableid < downloaded.playableid;
    if (!adopt) return;
    saveData = downloaded;
    currMapId = downloaded.lastplay;
}

// --- the account service -----------------------------------------------------------------------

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
