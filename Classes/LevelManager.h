#pragma once
// The one owner of level and progress state: the level table, the counters and rules of the
// level being played, the boosters of the run, the sound switches and the saved progress.
//
// Level indexes are 0-based everywhere; the player sees index + 1.

#include <string>

#include "GameRecords.h"
#include "Singleton.h"

namespace tinyxml2 { class XMLElement; }

// The account service's side of progress. The account client installs one; until it does, saves
// stay on the device and nothing is fetched or redeemed.
class ProgressCloud {
public:
    virtual ~ProgressCloud() = default;
    // Sends the save document; called after every successful save while signed in.
    virtual void uploadProgress(const std::string& document) = 0;
    // Fetches the account's save document and hands it to LevelManager::LoadDataFromString.
    virtual void downloadProgress() = 0;
    // Looks up coin packages waiting on the service and grants them with LevelManager::addCoin.
    virtual void checkFulFillExchange() = 0;
};

// Nothing here touches the disk until start-up asks: getInstance() builds an empty table and a
// fresh game in memory; loadMaps() and loadDataUser() are the explicit loading steps.
class LevelManager : public Singleton<LevelManager> {
public:
    // In memory only: no level table, a fresh game not yet written anywhere.
    bool init() override;

    // --- level table ---------------------------------------------------------------------------
    // Reads "maps.plist" through the resource search paths into the table (at most 100 levels).
    void loadMaps();
    // Installs a level as the current one; moves left and time left both become its totalstep.
    void setMapData(const strMapData& data);
    const strMapData& getMapData() const { return currentMap; }
    // Entry `index` of the table; all zeros outside 0..99.
    strMapData getLevelData(int index) const;
    // How many levels "maps.plist" described (after the cut to 100).
    int getLevelCount() const { return levelCount; }

    // --- the run -------------------------------------------------------------------------------
    // Starts level `index` (kept within 0..99): counters reset. No scene change. Writes the save.
    void playLevel(int index);
    void resetCurrentData();
    // The counters of the run (score, moves and time left, colours, power).
    const strCurrentData& getCurrentData() const { return current; }

    // Counts a destroyed pet of `petColor` (an ePetColor) for every colour target of that colour.
    void countUpPet(int petColor);
    void countUpScore(int n) { current.score += n; }
    void countUpStep() { current.movesLeft -= 1; }
    void addStep(int n) { current.movesLeft += n; }
    void setPlayTime(int t) { current.timeLeft = t < 0 ? 0 : t; }
    void countUpTime();
    // A coin collected in play: in memory only, saved with the next save.
    void countUpCoin() { saveData.currcoin += 1; }
    // Adds (or with n < 0 spends) coins. Writes the save.
    void addCoin(int n);
    void countUpPower();
    void resetPower();
    int getPowerPercent() const;

    bool IsGameWin() const;
    bool IsGameOver() const;
    int getCurrStar() const;

    // --- progress queries ----------------------------------------------------------------------
    int getHighScore() const;
    int getStar(int index) const;
    int getChapterStar(int chapter) const;
    int getTotalStar() const;
    bool getMapLevelPlayable(int index) const { return saveData.playableid >= index; }
    int getCurrMapId() const { return currMapId; }
    int getTempLevel() const { return tempLevel; }
    void setTempLevel(int index) { tempLevel = index; }
    bool getIsShowPopItem() const { return isShowPopItem; }
    void setIsShowPopItem(bool show) { isShowPopItem = show; }
    bool getIsNewLevelUnlocked() const { return isNewLevelUnlocked; }
    void setIsNewLevelUnlocked(bool unlocked) { isNewLevelUnlocked = unlocked; }

    // --- boosters of the run -------------------------------------------------------------------
    // Boosters 0 and 1 chosen get two uses each in this run.
    void setItemSelecteds(const bool selected[kBoosterCount]);
    const bool* getItemSelecteds() const { return itemSelecteds; }
    const int* getCurrItems() const { return currItems; }
    void useItem(int index);
    void resetItemSelected();
    // Unlocks booster `index` for good. Writes the save.
    void activeItem(int index);

    // --- sound switches ------------------------------------------------------------------------
    // Store the switch in the settings store ("ismusic" / "iseffect") and here.
    void setIsMusic(bool on);
    void setIsEffect(bool on);
    bool getIsMusic() const { return isMusic; }
    bool getIsEffect() const { return isEffect; }
    // Reads both switches from the settings store (false when never written).
    void loadSoundSwitches();

    // --- saved progress ------------------------------------------------------------------------
    // Reads the save file; a fresh game (created and saved) when there is none.
    void loadDataUser();
    // Resets to a fresh game; writes the save.
    void createDataUser();
    // Writes the save: the file atomically, then the upload of the progress while signed in.
    void saveDataUser();
    const strSaveData& getSaveData() const { return saveData; }
    std::string getSaveFilePath() const;
    // Records the finished current level (best score, stars unless skipped). Writes the save when
    // `save`.
    void saveScore(bool save, bool skip);

    // The save document (XML, root "savedata") of the record as it is; changes nothing.
    std::string getSaveDataToString() const;
    // Clears the fresh flag for good once the progress differs from a fresh game's; the upload
    // does this before building the document it sends.
    void updateFreshFlag();
    // Merges a downloaded save document: an empty text resets to a fresh game and writes the save; a
    // document that does not parse changes nothing; otherwise the downloaded record replaces
    // the local one when it belongs to another account or has reached further.
    void LoadDataFromString(const std::string& text);
    // Reads a save document over `record` (which starts as the caller's copy); false when the
    // text does not parse. Indices outside the tables are ignored, levels kept within 0..99.
    static bool readSaveDocument(const std::string& text, strSaveData& record);
    static void loadHighScoreData(strSaveData& record, const tinyxml2::XMLElement* node);
    static void loadItemData(strSaveData& record, const tinyxml2::XMLElement* node);

    // --- account service -----------------------------------------------------------------------
    // Both do nothing until the account client has installed its ProgressCloud.
    void getProgressUserData();
    void checkFulFillExchange();
    void setProgressCloud(ProgressCloud* cloud) { progressCloud = cloud; }

    // The level map animates its marker to the current level the next time it is built.
    bool advanceMarker = false;

private:
    friend class Singleton<LevelManager>;
    LevelManager() = default;
    ~LevelManager() override = default;

    static strSaveData freshSaveData();
    // C-style decimal reading: leading spaces, a sign, digits; 0 when none; kept to 32 bits.
    static int toInt(const char* text);
    void uploadProgress();

    strMapData levelTable[kMaxLevels] = {};
    int levelCount = 0;
    strMapData currentMap;

    strCurrentData current;
    int32_t currMapId = 0;
    int32_t tempLevel = 0;
    bool itemSelecteds[kBoosterCount] = {};
    int currItems[kDraggedBoosterCount] = {};
    bool isMusic = true;
    bool isEffect = true;
    bool isNewLevelUnlocked = false;
    bool isShowPopItem = false;

    strSaveData saveData;
    ProgressCloud* progressCloud = nullptr;
};
