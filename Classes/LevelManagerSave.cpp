// The saved progress: the save file (the record's 820-byte image) and the save document (XML).
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include <tinyxml2.h>

#include "GameManager.h"
#include "LevelManager.h"
#include "SaveImage.h"
#include "engine/DirectoryLock.h"
#include "engine/FileUtils.h"
#include "engine/Settings.h"

namespace {

const char* const kSaveFile = "userdata.dat";
const char* const kBackupSuffix = ".bak";
const char* const kDamagedSuffix = ".damaged";

// With 100 levels, -3 becomes 0 and 250 becomes 99, so the result can index the per-level arrays
// directly.
int clampLevel(int index) { return std::clamp(index, 0, kMaxLevels - 1); }

// The new element goes in as the parent's last child, so the order of the calls is the order in
// the document.
tinyxml2::XMLElement* addTextElement(tinyxml2::XMLElement* parent, const char* name, const char* text) {
    tinyxml2::XMLElement* element = parent->InsertNewChildElement(name);
    element->SetText(text);
    return element;
}

tinyxml2::XMLElement* addIntElement(tinyxml2::XMLElement* parent, const char* name, int value) {
    // The longest int, "-2147483648", needs 11 characters and a terminator, so 16 bytes hold any
    // 32-bit value.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return addTextElement(parent, name, text);
}

const char* boolText(bool value) { return value ? "true" : "false"; }

// A missing element or one without text counts as not equal. The match is exact, so "True" or "
// true" is not "true".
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

std::string LevelManager::getBackupFilePath() const { return getSaveFilePath() + kBackupSuffix; }

std::vector<std::string> LevelManager::takeSaveMessages() {
    std::vector<std::string> messages;
    // Swapping with an empty list hands over the messages and clears the member in one step, so a
    // message is taken once.
    messages.swap(saveMessages);
    return messages;
}

// --- the save file -----------------------------------------------------------------------------

LevelManager::SaveLoad LevelManager::loadDataUser() {
    using Status = engine::FileUtils::FileRead::Status;
    // Set before any path below saves, because saveDataUser refuses to write while this is false.
    // The resets after it let a repeated load start without the images and flags of the previous
    // one.
    progressLoaded = true;
    savingBlocked = false;
    saveFailing = false;
    imageOnDisk.reset();
    imageInBackup.reset();
    const std::string path = getSaveFilePath();
    const std::string backupPath = getBackupFilePath();
    // A save cut short by a kill leaves its temporary file; the save itself is whole. Only the
    // process that holds the data directory may clear them: another one may be writing.
    if (engine::DirectoryLock::isHeldHere(engine::FileUtils::getInstance()->getWritablePath())) {
        engine::FileUtils::removeAbandonedTemporaries(path);
        engine::FileUtils::removeAbandonedTemporaries(backupPath);
    }

    // Read before the save itself, because both the unreadable and the damaged case below fall
    // back on it. It counts as good only with the exact size and no problem reported by
    // saveImageProblem.
    engine::FileUtils::FileRead backup = engine::FileUtils::readFile(backupPath, kSaveDataSize);
    std::optional<SaveImage> goodBackup;
    if (backup.status == Status::OK && backup.bytes.size() == kSaveDataSize) {
        SaveImage image;
        std::copy(backup.bytes.begin(), backup.bytes.end(), image.begin());
        if (saveImageProblem(image).empty()) goodBackup = image;
    }

    engine::FileUtils::FileRead file = engine::FileUtils::readFile(path, kSaveDataSize);
    if (file.status == Status::MISSING) {
        // imageOnDisk is still empty here, so this first write leaves an existing backup file
        // alone.
        createDataUser();
        return SaveLoad::FRESH;
    }
    if (file.status == Status::UNREADABLE) {
        // From here saveDataUser returns before it touches the save or the backup, so progress
        // stays in memory.
        savingBlocked = true;
        saveData = goodBackup ? decodeSaveImage(*goodBackup) : freshSaveData();
        postSaveMessage("the save " + path + " cannot be read (" + file.error + "): " +
                        (goodBackup ? "playing its backup" : "playing a fresh game") +
                        " without saving; the file is left as it is");
        return SaveLoad::UNREADABLE;
    }

    std::string problem;
    // The fresh image is the base that the file's bytes are laid over. A file of 300 bytes
    // supplies the first 300 of the 820, and the other 520 keep their fresh-game values. A longer
    // file is cut to 820.
    SaveImage image = encodeSaveImage(freshSaveData());
    if (file.bytes.size() != kSaveDataSize) {
        problem = file.bytes.size() > kSaveDataSize ? "longer than " + std::to_string(kSaveDataSize) + " bytes"
                                                    : std::to_string(file.bytes.size()) + " bytes instead of " +
                                                          std::to_string(kSaveDataSize);
    }
    std::copy_n(file.bytes.begin(), std::min(file.bytes.size(), image.size()), image.begin());
    // A wrong size already found is kept as the problem, so a short or long file counts as damaged
    // even if the bytes copied from it look plausible.
    if (problem.empty()) problem = saveImageProblem(image);
    if (problem.empty()) {
        saveData = decodeSaveImage(image);
        imageOnDisk = image;
        // May be empty when no good backup was found; the next save that changes the image then
        // writes one.
        imageInBackup = goodBackup;
        return SaveLoad::READ;
    }

    if (goodBackup) {
        // Keep the damaged bytes for whoever wants to look at them, then put the backup back.
        engine::FileUtils::writeFileAtomically(path + kDamagedSuffix, file.bytes.data(), file.bytes.size(), 0644);
        saveData = decodeSaveImage(*goodBackup);
        // imageOnDisk stays empty on this path, so the save below cannot copy the damaged bytes
        // over the good backup.
        imageInBackup = goodBackup;
        postSaveMessage("the save was damaged (" + problem + "): progress restored from its backup");
        // RESTORED is returned whether or not this write succeeds; a failed write posts its own
        // message.
        saveDataUser();
        return SaveLoad::RESTORED;
    }
    // Nothing better: what the file holds over the fresh-game values, kept in range. The file is
    // not rewritten until the next save.
    saveData = decodeSaveImage(image);
    clampSaveRecord(saveData);
    postSaveMessage("the save is damaged (" + problem + ") and has no good backup: keeping what could be read");
    return SaveLoad::DAMAGED;
}

// Replaces the saved record only; currMapId and the counters of the run are not touched. After an
// unreadable save the reset stays in memory, since savingBlocked still holds.
void LevelManager::createDataUser() {
    saveData = freshSaveData();
    progressLoaded = true;
    saveDataUser();
}

bool LevelManager::saveDataUser() {
    if (!progressLoaded || savingBlocked) return false;
    SaveImage image = encodeSaveImage(saveData);
    // The previous generation goes to the backup first, so a kill at any moment leaves a whole
    // save and a whole backup (the same atomic write for both).
    if (imageOnDisk && *imageOnDisk != image && imageInBackup != imageOnDisk) {
        // With A on disk and B to save, A goes to the backup and then B over the save. Saving B
        // again leaves A in the backup; saving C next moves B there. If this write fails,
        // imageInBackup keeps its old value and the save itself still goes ahead.
        if (engine::FileUtils::writeFileAtomically(getBackupFilePath(), imageOnDisk->data(), imageOnDisk->size(), 0644)) {
            imageInBackup = imageOnDisk;
        }
    }
    std::string error;
    // On failure imageOnDisk keeps describing the old file, so a retry compares against what is
    // really there and does not repeat a backup already made.
    if (!engine::FileUtils::writeFileAtomically(getSaveFilePath(), image.data(), image.size(), 0644, &error)) {
        saveFailedOnce = true;
        // Three failures in a row post one message; a success clears saveFailing, so a later
        // failure is reported again. saveFailedOnce stays set.
        if (!saveFailing) postSaveMessage("progress could not be saved: " + error);
        saveFailing = true;
        return false;
    }
    saveFailing = false;
    imageOnDisk = image;
    // Comes last, so a save that failed has already returned and sends nothing.
    uploadProgress();
    return true;
}

// Takes the score from the running counters, so it must be called before they are reset for
// another level. With `save` false the result waits in memory for the next save.
void LevelManager::saveScore(bool save, bool skip) {
    int i = clampLevel(currMapId);
    saveData.highscore[i] = std::max(saveData.highscore[i], current.score);
    // Skipping counts as 0 stars, and stars only go up: a level held at 2 stays at 2 after a skip
    // or a 1-star win, and rises with 3. The score is recorded even when skipping.
    int stars = skip ? 0 : getCurrStar();
    if (stars > saveData.star[i]) saveData.star[i] = stars;
    saveData.lastplay = i;
    // Raised to the recorded level itself, not to the one after it; replaying an earlier level
    // leaves it as it is.
    if (i > saveData.playableid) saveData.playableid = i;
    if (save) saveDataUser();
}

// --- the save document -------------------------------------------------------------------------

void LevelManager::updateFreshFlag() {
    // Compares present values only, so coins spent and earned back before this runs do not count
    // as a difference. The flag is only ever cleared here, not set again.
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
    // Each level is written with its own index, played or not, so the reader goes by "level" and
    // not by position.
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
    // The text belongs to the printer; returning it as a std::string copies it before the printer
    // is destroyed.
    return printer.CStr();
}

// The checks that return false come before the first write to `record`, so a refused document
// leaves it unchanged. After that, a missing single value falls back to its fresh-game value,
// while levels and boosters not listed keep what the caller's copy held.
bool LevelManager::readSaveDocument(const std::string& text, strSaveData& record) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement("savedata");
    if (!root) return false;

    const tinyxml2::XMLElement* element = root->FirstChildElement("currcoin");
    int coins = element ? toInt(element->GetText()) : kFreshCoins;
    if (coins < 0) return false;  // no play ever leads there
    record.currcoin = coins;
    element = root->FirstChildElement("playableid");
    record.playableid = clampLevel(element ? toInt(element->GetText()) : 0);
    element = root->FirstChildElement("lastplay");
    record.lastplay = clampLevel(element ? toInt(element->GetText()) : 0);
    element = root->FirstChildElement("isfresh");
    // A missing flag means fresh; one that is present with text other than "true" means not fresh.
    record.isfresh = element ? textIs(element, "true") : true;

    if (const tinyxml2::XMLElement* list = root->FirstChildElement("highscore")) {
        for (const tinyxml2::XMLElement* entry = list->FirstChildElement("highscoredata"); entry;
             entry = entry->NextSiblingElement("highscoredata")) {
            // When a level is listed twice the later valid entry wins, even with a lower score.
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
    int stars = toInt(star->GetText());
    int points = toInt(score->GetText());
    // Both values are checked before either is stored, so an entry counts whole or not at all:
    // level 7 with 4 stars leaves the score and stars of level 7 as they were.
    if (stars < 0 || stars > 3 || points < 0) return;
    // Overwrites instead of keeping the better value, unlike saveScore.
    record.highscore[index] = points;
    record.star[index] = stars;
}

void LevelManager::loadItemData(strSaveData& record, const tinyxml2::XMLElement* node) {
    if (!node) return;
    const tinyxml2::XMLElement* id = node->FirstChildElement("id");
    const tinyxml2::XMLElement* state = node->FirstChildElement("state");
    if (!id || !state) return;
    int index = toInt(id->GetText());
    if (index < 0 || index >= kBoosterCount) return;
    // A state other than "true" locks the booster again, even if the record had it unlocked.
    record.items[index] = textIs(state, "true");
}
