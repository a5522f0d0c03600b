#pragma once
// The one owner of level and progress state: the level table, the counters and rules of the
// level being played, the boosters of the run, the sound switches and the saved progress.
//
// Level indexes are 0-based everywhere; the player sees index + 1.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    // The levels of the table whose values are out of range are refused: they stay in the table
    // (the map shows them) but no screen, bot or replay plays them, and they say why.
    // Sensible ranges: 1 to 6 pet colours, 1 to 100 pets, 1 to 100,000 moves or seconds,
    // targets not negative, 0 to 3 colour targets of colours 0 to 5, 0 to 2 obstacles.
    static constexpr int kMostPets = 100;
    static constexpr int kLongestLimit = 100000;
    // Why `level` cannot be played (its first value out of range); empty when it can.
    static std::string checkLevel(const strMapData& level);
    // Whether level `index` is in the table and can be played.
    bool isLevelPlayable(int index) const { return getLevelProblem(index).empty(); }
    // "level N cannot be played: <why>" for a refused level or one outside the table; empty for
    // one that can be played.
    std::string getLevelProblem(int index) const;

    // --- the run -------------------------------------------------------------------------------
    // Starts level `index` (kept within 0..99): counters reset. No scene change. Writes the save.
    void playLevel(int index);
    // How the level being left counts before the next one is started from a screen.
    enum class LeftLevel { NotRecorded, Won, Skipped };
    // Starts level `index` for the level map to open next, as every screen that leaves a level
    // does: records the level being left as `left` says (best score, and stars unless skipped),
    // keeps `index` on the table (past the last level the last one is started again), lets the map
    // walk its marker when that is a later level and open the booster choice for it, then starts
    // it (counters reset, progress saved). No scene change: the caller shows the level map.
    // A refused level (isLevelPlayable) is not started: the level being left is recorded, the
    // refused one opened on the map as a started one would be, the map opens without the
    // booster choice and shows why (takeLevelRefusal); false then.
    bool startLevelFromScreen(int index, LeftLevel left = LeftLevel::NotRecorded);
    // Why the last level a screen asked for was not started, for the level map to show once;
    // empty when there is nothing to say. Taking it clears it.
    std::string takeLevelRefusal() { return std::exchange(levelRefusal, {}); }
    void resetCurrentData();
    // The counters of the run (score, moves and time left, colours, power).
    const strCurrentData& getCurrentData() const { return current; }

    // Counts a destroyed pet of `petColor` (an ePetColor) for every colour target of that colour.
    void countUpPet(int petColor);
    void countUpScore(int n) { current.score += n; }
    void countUpStep() { current.movesLeft -= 1; }
    void addStep(int n) { current.movesLeft += n; }
    void setPlayTime(int t) { current.timeLeft = t < 0 ? 0 : t; }
    // A bonus step of a time-limited level: a tenth of its time (at least a second) is used.
    void countUpTime();
    // A coin collected in play: in memory only, saved with the next save. Saturates.
    void countUpCoin();
    // Adds (or with n < 0 spends) coins, kept within 0..INT32_MAX. Writes the save.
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
    // What loadDataUser found.
    enum class SaveLoad {
        FRESH,       // no save: a fresh game, written at once
        READ,        // the save, whole and plausible
        RESTORED,    // the save was damaged; the backup generation took its place
        DAMAGED,     // damaged and no good backup: what could be read, values brought into range
        UNREADABLE,  // there but unreadable: played from memory, nothing is written over it
    };
    // Reads the save file "userdata.dat". Only a save that does not exist starts a fresh game.
    // One that exists but cannot be read (an I/O error, no permission, not a regular file) is
    // never replaced: the backup (or a fresh game) is played from memory and no save is written
    // for the rest of the process. A short, oversized or implausible one is restored from the
    // backup generation "userdata.dat.bak" when that is good (the damaged bytes are kept as
    // "userdata.dat.damaged"). Every case but FRESH and READ posts a save message.
    SaveLoad loadDataUser();
    // Resets to a fresh game; writes the save.
    void createDataUser();
    // Writes the save: the previous good image to the backup generation when it changes, the
    // record's image atomically over the save file, then the upload of the progress while
    // signed in. False when the save was not written (nothing loaded yet, saving blocked by an
    // unreadable save, or the write failed); a failed write posts "progress could not be
    // saved: <reason>" once until a save succeeds again.
    bool saveDataUser();
    // Messages about the save for the player, oldest first; taking them empties the list.
    std::vector<std::string> takeSaveMessages();
    bool hasSaveMessages() const { return !saveMessages.empty(); }
    // Whether a save of this process failed to be written (a headless run then exits non-zero).
    bool hasSaveFailed() const { return saveFailedOnce; }
    std::string getBackupFilePath() const;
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
    // Merges a downloaded save document. An empty text (the account has no progress yet) keeps
    // the device's progress and uploads it, unless this device was signed out of another account:
    // then a fresh game is written (and uploaded). A document that does not parse changes nothing;
    // otherwise the downloaded record replaces the local one when it belongs to another account or
    // has reached further.
    void LoadDataFromString(const std::string& text);
    // Reads a save document over `record` (which starts as the caller's copy); false when the
    // text does not parse or its coins are negative. Indices outside the tables are ignored,
    // levels kept within 0..99; entries with stars outside 0..3 or a negative score are ignored.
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
    std::string levelProblems[kMaxLevels];  // checkLevel of each described level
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

    // The save's state on disk, as this process knows it.
    using Image = std::array<uint8_t, kSaveDataSize>;
    void postSaveMessage(const std::string& text) { saveMessages.push_back(text); }
    bool progressLoaded = false;     // a load or a reset has given the record its truth
    bool savingBlocked = false;      // the save exists but could not be read: never write over it
    bool saveFailing = false;        // the last write failed (its message is out)
    bool saveFailedOnce = false;
    std::optional<Image> imageOnDisk;    // the good image the save file holds
    std::optional<Image> imageInBackup;  // the image the backup holds
    std::vector<std::string> saveMessages;
    std::string levelRefusal;
};
