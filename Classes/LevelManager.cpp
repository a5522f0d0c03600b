/*
 * Holds the level table, the run being played, the saved progress, the boosters and the sound
 * switches. loadMaps fills the table and stores beside each level the reason it cannot be played.
 * startLevelFromScreen consults that reason and passes a good level to playLevel, which copies it
 * into currentMap and refills the run counters. Gameplay feeds the count-up methods, and
 * IsGameWin, IsGameOver and getCurrStar judge the run from those counters. The table has to be
 * loaded before a level is started from a screen.
 */
#include "LevelManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/FileUtils.h"
#include "gameplay/GameplayTypes.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Value.h"

namespace {

const char* const kMapsFile = "maps.plist";
const char* const kMusicKey = "ismusic";
const char* const kEffectKey = "iseffect";

// Bounds an index by the table's capacity, not by levelCount; a slot inside the capacity may hold
// no loaded level.
bool isLevelIndex(int index) { return index >= 0 && index < kMaxLevels; }

}  // namespace

// Reads the leading number and ignores the rest: "12abc" gives 12, and text without a number gives
// 0. The clamp matters where long is wider than int, since a plain cast would change a huge value.
int LevelManager::toInt(const char* text) {
    if (!text) return 0;
    long value = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// Resets the run, the progress and the save bookkeeping, but leaves the level table and currentMap
// alone. The move and time counters therefore restart from the limit of whatever level currentMap
// holds.
bool LevelManager::init() {
    currMapId = 0;
    tempLevel = 0;
    advanceMarker = false;
    isMusic = true;
    isEffect = true;
    isNewLevelUnlocked = false;
    std::fill(std::begin(itemSelecteds), std::end(itemSelecteds), false);
    resetCurrentData();
    saveData = freshSaveData();
    progressLoaded = false;
    savingBlocked = false;
    saveFailing = false;
    saveFailedOnce = false;
    imageOnDisk.reset();
    imageInBackup.reset();
    saveMessages.clear();
    return true;
}

// --- level table -------------------------------------------------------------------------------

void LevelManager::loadMaps() {
    engine::ValueMap root = engine::FileUtils::getInstance()->getValueMapFromFile(kMapsFile);
    // A missing or unreadable table leaves the levels loaded before in place.
    if (root.empty()) return;

    auto readInt = [](const engine::ValueMap& map, const char* key) {
        return toInt(engine::valueForKey(map, key).asString().c_str());
    };
    // The clamp keeps n - 1 inside levelTable: a size of 250 reads 100 levels and a negative one
    // reads none.
    levelCount = std::clamp(readInt(root, "size"), 0, kMaxLevels);
    for (int n = 1; n <= levelCount; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "map%d", n);
        // A level whose dictionary is missing reads as all zeros, like a missing key.
        const engine::ValueMap& level = engine::valueForKey(root, key).asValueMap();
        strMapData& data = levelTable[n - 1];
        data.id = n;
        data.totalstep = readInt(level, "totalstep");
        data.maptype = readInt(level, "maptype");
        data.timetype = readInt(level, "timetype");
        data.totalpetcolor = readInt(level, "totalpetcolor");
        data.totalpet = readInt(level, "totalpet");
        data.starscore = readInt(level, "starscore");
        data.neededscore = readInt(level, "neededscore");
        data.totalneededpetcolor = readInt(level, "totalneededpetcolor");
        data.petcolor[0] = readInt(level, "petcolor0");
        data.petcolor[1] = readInt(level, "petcolor1");
        data.petcolor[2] = readInt(level, "petcolor2");
        data.neededcolor[0] = readInt(level, "neededcolor0");
        data.neededcolor[1] = readInt(level, "neededcolor1");
        data.neededcolor[2] = readInt(level, "neededcolor2");
        data.traptype = readInt(level, "traptype");
        data.trapcount = readInt(level, "trapcount");
        // A faulty level stays in the table with its reason beside it, so the numbering of the
        // others does not shift. An empty reason means the level can be played.
        levelProblems[n - 1] = checkLevel(data);
        if (!levelProblems[n - 1].empty()) {
            // Once a process, however often the table is read.
            const std::string problem = getLevelProblem(n - 1);
            engine::warnOnce(problem, "levels", "%s", problem.c_str());
        }
    }
}

// Returns the first rule the level breaks, or an empty string when it breaks none. The early
// checks come first in the message even if later values are wrong too.
std::string LevelManager::checkLevel(const strMapData& level) {
    char why[96];
    auto refuse = [&why](const char* format, auto... values) {
        std::snprintf(why, sizeof why, format, values...);
        return std::string(why);
    };
    const char* limit = level.timetype == 1 ? "moves" : "seconds";
    if (level.totalpetcolor < 1 || level.totalpetcolor > kPetColorCount)
        return refuse("it has %d pet colours (1 to %d)", level.totalpetcolor, kPetColorCount);
    if (level.totalpet < 1 || level.totalpet > kMostPets)
        return refuse("it drops %d pets (1 to %d)", level.totalpet, kMostPets);
    if (level.totalstep < 1 || level.totalstep > kLongestLimit)
        return refuse("its limit is %d %s (1 to %d)", level.totalstep, limit, kLongestLimit);
    if (level.neededscore < 0) return refuse("its target score is %d (not negative)", level.neededscore);
    if (level.totalneededpetcolor < 0 || level.totalneededpetcolor > 3)
        return refuse("it has %d colour targets (0 to 3)", level.totalneededpetcolor);
    // All three slots are checked even when the level uses fewer targets, because countUpPet
    // compares a pet with every slot.
    for (int i = 0; i < 3; ++i) {
        if (level.petcolor[i] < 0 || level.petcolor[i] >= kPetColorCount)
            return refuse("colour target %d is colour %d (0 to %d)", i + 1, level.petcolor[i], kPetColorCount - 1);
        if (level.neededcolor[i] < 0) return refuse("colour target %d asks for %d pets (not negative)", i + 1, level.neededcolor[i]);
    }
    if (level.trapcount < 0 || level.trapcount > 2) return refuse("it places %d obstacles (0 to 2)", level.trapcount);
    return {};
}

std::string LevelManager::getLevelProblem(int index) const {
    // Indexes count from 0 and messages from 1, so index 4 is reported as level 5.
    const std::string number = std::to_string(static_cast<long>(index) + 1);
    if (index < 0 || index >= levelCount) return "level " + number + " is not in the level table";
    if (levelProblems[index].empty()) return {};
    return "level " + number + " cannot be played: " + levelProblems[index];
}

// Both counters receive the same limit; timetype decides which of them IsGameOver looks at.
void LevelManager::setMapData(const strMapData& data) {
    currentMap = data;
    current.movesLeft = data.totalstep;
    current.timeLeft = data.totalstep;
}

strMapData LevelManager::getLevelData(int index) const {
    return isLevelIndex(index) ? levelTable[index] : strMapData{};
}

// --- the run -----------------------------------------------------------------------------------

void LevelManager::playLevel(int index) {
    index = std::clamp(index, 0, kMaxLevels - 1);
    std::fill(std::begin(itemSelecteds), std::end(itemSelecteds), false);
    currMapId = index;
    saveData.lastplay = index;
    // Progress only moves forward here: replaying an earlier level changes lastplay but neither
    // lowers playableid nor marks a new unlock.
    if (saveData.playableid < index) {
        saveData.playableid = index;
        isNewLevelUnlocked = true;
    }
    // Must come before resetCurrentData, which refills the moves and the time from currentMap; the
    // other way round the run would start with the previous level's limit.
    setMapData(levelTable[index]);
    resetCurrentData();
    saveDataUser();
}

bool LevelManager::startLevelFromScreen(int index, LeftLevel left) {
    // The level being left is recorded first, because playLevel replaces currMapId and sets the
    // score to 0.
    if (left != LeftLevel::NotRecorded) saveScore(false, left == LeftLevel::Skipped);
    // With an empty table last becomes 0, which keeps the clamp valid; getLevelProblem then
    // refuses level 1 as not in the table.
    const int last = std::max(levelCount, 1) - 1;
    const int next = std::clamp(index, 0, last);
    if (std::string problem = getLevelProblem(next); !problem.empty()) {
        // The map opens on the level left, without a booster choice for the refused one; the
        // refused level is open on it as it would have been, and says why when tapped.
        advanceMarker = false;
        setIsShowPopItem(false);
        if (saveData.playableid < next) saveData.playableid = next;
        saveDataUser();
        engine::log(engine::LogLevel::Warning, "levels", "%s", problem.c_str());
        levelRefusal = problem;
        return false;
    }
    // Compared before playLevel overwrites currMapId. Going from index 4 to 5 sets the marker;
    // replaying 4 does not.
    advanceMarker = next > currMapId;
    setIsShowPopItem(true);
    setTempLevel(next);
    playLevel(next);
    return true;
}

void LevelManager::resetCurrentData() {
    current.score = 0;
    std::fill(std::begin(current.colourCount), std::end(current.colourCount), 0);
    current.power = 0;
    current.powerFull = false;
    current.movesLeft = currentMap.totalstep;
    current.timeLeft = currentMap.totalstep;
}

void LevelManager::countUpPet(int petColor) {
    // Every target of that colour counts, whatever number of targets the level uses.
    for (int i = 0; i < 3; ++i) {
        if (currentMap.petcolor[i] == petColor) current.colourCount[i] += 1;
    }
}

void LevelManager::countUpTime() {
    // A level shorter than ten seconds has a tenth of 0 s: a second a step, so the bonus ends.
    current.timeLeft -= std::max(1, currentMap.totalstep / 10);
    if (current.timeLeft < 0) current.timeLeft = 0;
}

namespace {
// The sum is made in 64 bits, so it cannot overflow before it is clamped. A balance of 300 with n
// = -500 ends at 0, not below.
int32_t addCoins(int32_t coins, int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(coins + n, 0, INT32_MAX)); }
} // namespace

// Unlike addCoin this does not save; the coin reaches the save file with a later save.
void LevelManager::countUpCoin() { saveData.currcoin = addCoins(saveData.currcoin, 1); }

void LevelManager::addCoin(int n) {
    saveData.currcoin = addCoins(saveData.currcoin, n);
    saveDataUser();
}

void LevelManager::countUpPower() {
    if (current.powerFull) return;
    current.power += 1;
    // At 60 the percentage already reads 100, and the next count sets powerFull. Further counts
    // are then ignored until resetPower.
    if (current.power > kPowerFullCount) current.powerFull = true;
}

void LevelManager::resetPower() {
    current.power = 0;
    current.powerFull = false;
}

int LevelManager::getPowerPercent() const {
    double percent = static_cast<double>(current.power) / kPowerFullCount * 100.0;
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

// Type 0 compares the score. Type 1 needs every colour target met, so a level with no targets is
// won at once, and other types count as won.
bool LevelManager::IsGameWin() const {
    switch (currentMap.maptype) {
    case 0:
        return current.score >= currentMap.neededscore;
    case 1: {
        int targets = std::min(currentMap.totalneededpetcolor, 3);
        for (int i = 0; i < targets; ++i) {
            if (current.colourCount[i] < currentMap.neededcolor[i]) return false;
        }
        return true;
    }
    default:
        return true;
    }
}

// Only the limit the level is played by can end it. The other counter starts from the same
// totalstep but is not consulted.
bool LevelManager::IsGameOver() const {
    if (current.movesLeft <= 0 && currentMap.timetype == 1) return true;
    if (current.timeLeft <= 0 && currentMap.timetype == 0) return true;
    return false;
}

int LevelManager::getCurrStar() const {
    if (currMapId >= 0 && currMapId < kAlwaysThreeStarLevels) return 3;
    // Truncates toward zero: up to 999 points short of the target still earns one star.
    int64_t above = static_cast<int64_t>(current.score) - currentMap.neededscore;
    // With a target of 2000, a score of 3500 is 1500 above it and gives 1 + 1 = 2 stars, 4000
    // gives 3, and 1000 gives 0.
    int64_t stars = above / kStarScoreStep + 1;
    return static_cast<int>(std::clamp<int64_t>(stars, 0, 3));
}

// --- progress queries --------------------------------------------------------------------------

int LevelManager::getHighScore() const {
    return isLevelIndex(currMapId) ? saveData.highscore[currMapId] : 0;
}

int LevelManager::getStar(int index) const {
    return isLevelIndex(index) ? saveData.star[index] : 0;
}

// Star sums are added up wide: a damaged record's values cannot overflow them.
int LevelManager::getChapterStar(int chapter) const {
    int64_t total = 0;
    for (int i = 0; i < kLevelsPerChapter; ++i) {
        // Chapters count from 0, so chapter 1 covers indexes 20 to 39. Indexes outside the table
        // are skipped, and a chapter beyond it totals 0.
        int64_t index = static_cast<int64_t>(chapter) * kLevelsPerChapter + i;
        if (index >= 0 && index < kMaxLevels) total += saveData.star[index];
    }
    return static_cast<int>(std::clamp<int64_t>(total, INT_MIN, INT_MAX));
}

int LevelManager::getTotalStar() const {
    int64_t total = 0;
    // A playableid of 5 adds up indexes 0 to 4. The clamp keeps a damaged value from reading
    // outside the star array.
    int end = std::clamp(saveData.playableid, 0, kMaxLevels);
    for (int i = 0; i < end; ++i) total += saveData.star[i];
    return static_cast<int>(std::clamp<int64_t>(total, INT_MIN, INT_MAX));
}

// --- boosters ----------------------------------------------------------------------------------

void LevelManager::setItemSelecteds(const bool selected[kBoosterCount]) {
    std::copy(selected, selected + kBoosterCount, itemSelecteds);
    // A dragged booster that was not chosen is set to 0, which drops uses left from an earlier
    // choice.
    for (int i = 0; i < kDraggedBoosterCount; ++i) currItems[i] = selected[i] ? kDraggedBoosterUses : 0;
}

void LevelManager::useItem(int index) {
    // Boosters 2 and 3 have no use count, so their indexes are ignored here.
    if (index < 0 || index >= kDraggedBoosterCount) return;
    if (currItems[index] > 0) currItems[index] -= 1;
}

void LevelManager::resetItemSelected() {
    // Clears only the choice; the remaining uses in currItems stay as they are.
    std::fill(std::begin(itemSelecteds), std::end(itemSelecteds), false);
}

// The unlock is part of the saved progress and is written at once. No coins are taken here.
void LevelManager::activeItem(int index) {
    if (index < 0 || index >= kBoosterCount) return;
    saveData.items[index] = true;
    saveDataUser();
}

// --- sound switches ----------------------------------------------------------------------------

void LevelManager::setIsMusic(bool on) {
    engine::Settings::getInstance()->setBoolForKey(kMusicKey, on);
    isMusic = on;
}

void LevelManager::setIsEffect(bool on) {
    engine::Settings::getInstance()->setBoolForKey(kEffectKey, on);
    isEffect = on;
}

void LevelManager::loadSoundSwitches() {
    engine::Settings* settings = engine::Settings::getInstance();
    // A switch with no stored value reads as off, which replaces the on that init set.
    isMusic = settings->getBoolForKey(kMusicKey, false);
    isEffect = settings->getBoolForKey(kEffectKey, false);
}
