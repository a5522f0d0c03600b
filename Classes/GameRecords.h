#pragma once
// The records of levels and progress: one level definition, the counters of the level being
// played, and the saved progress whose memory image is the save file.

#include <cstddef>
#include <cstdint>

constexpr int kMaxLevels = 100;       // capacity of the level table
constexpr int kLevelsPerChapter = 20;
constexpr int kBoosterCount = 4;      // boosters 0 and 1 are dragged onto the board, 2 and 3 act alone
constexpr int kDraggedBoosterCount = 2;
constexpr int kDraggedBoosterUses = 2;
constexpr int kPowerFullCount = 60;
constexpr int kStarScoreStep = 1000;  // points between one star and the next
constexpr int kAlwaysThreeStarLevels = 7;
constexpr int kFreshCoins = 1000;

// One level, as read from the level definitions.
struct strMapData {
    int32_t id = 0;  // the level's 1-based number
    int32_t totalstep = 0;
    int32_t maptype = 0;   // 0 reach a score, 1 destroy pets of given colours
    int32_t timetype = 0;  // 1 moves, 0 seconds
    int32_t totalpetcolor = 0;
    int32_t totalpet = 0;
    int32_t starscore = 0;
    int32_t neededscore = 0;
    int32_t totalneededpetcolor = 0;
    int32_t petcolor[3] = {};
    int32_t neededcolor[3] = {};
    int32_t traptype = 0;
    int32_t trapcount = 0;
};

// The run counters of the level being played.
struct strCurrentData {
    int32_t colourCount[3] = {};
    int32_t score = 0;
    int32_t movesLeft = 0;
    int32_t power = 0;
    int32_t timeLeft = 0;
    bool powerFull = false;
};

// The player's progress. The save file holds exactly this record's memory image (little-endian).
struct strSaveData {
    bool isfresh = false;
    int32_t currcoin = 0;
    int32_t lastplay = 0;
    int32_t playableid = 0;
    int32_t highscore[kMaxLevels] = {};
    int32_t star[kMaxLevels] = {};
    bool items[kBoosterCount] = {};
};

constexpr size_t kSaveDataSize = 820;
static_assert(sizeof(strSaveData) == kSaveDataSize, "the save file is the record's image");
static_assert(offsetof(strSaveData, currcoin) == 4);
static_assert(offsetof(strSaveData, lastplay) == 8);
static_assert(offsetof(strSaveData, playableid) == 12);
static_assert(offsetof(strSaveData, highscore) == 16);
static_assert(offsetof(strSaveData, star) == 416);
static_assert(offsetof(strSaveData, items) == 816);
