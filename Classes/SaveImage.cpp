/*
 * Turns a save record into a byte image and back, and checks or clamps its values. Both directions
 * place fields by their offsets in strSaveData, so a change to that struct's layout changes the
 * image format. The image check looks at the raw flag bytes first and then decodes the rest for
 * the record check.
 */
#include "SaveImage.h"

#include <algorithm>
#include <cstddef>

namespace {

// Writes the lowest byte first whatever the machine's own order: 258 becomes 2, 1, 0, 0.
void putInt(uint8_t* at, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t getInt(const uint8_t* at) {
    uint32_t bits = 0;
    // Widened to unsigned before the shift, since a byte of 128 or more moved up by 24 would not
    // fit in a signed int.
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

constexpr int kMaxStars = 3;

} // namespace

SaveImage encodeSaveImage(const strSaveData& data) {
    // Zeroed as a whole, so equal records give identical images.
    SaveImage image{};  // padding stays zero
    image[offsetof(strSaveData, isfresh)] = data.isfresh ? 1 : 0;
    putInt(&image[offsetof(strSaveData, currcoin)], data.currcoin);
    putInt(&image[offsetof(strSaveData, lastplay)], data.lastplay);
    putInt(&image[offsetof(strSaveData, playableid)], data.playableid);
    for (int i = 0; i < kMaxLevels; ++i) {
        // Entries are 4 bytes apart, the width putInt writes: entry 2 starts 8 bytes into the
        // array.
        putInt(&image[offsetof(strSaveData, highscore) + 4 * i], data.highscore[i]);
        putInt(&image[offsetof(strSaveData, star) + 4 * i], data.star[i]);
    }
    for (int i = 0; i < kBoosterCount; ++i) image[offsetof(strSaveData, items) + i] = data.items[i] ? 1 : 0;
    return image;
}

strSaveData decodeSaveImage(const SaveImage& image) {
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

// Reports the first problem found, or an empty string when there is none. Levels are stored from 0
// but named from 1, so a bad entry 0 is reported as level 1.
std::string saveRecordProblem(const strSaveData& record) {
    if (record.currcoin < 0) return "negative coins";
    if (record.lastplay < 0 || record.lastplay >= kMaxLevels) return "last level played out of range";
    if (record.playableid < 0 || record.playableid >= kMaxLevels) return "level reached out of range";
    for (int i = 0; i < kMaxLevels; ++i) {
        if (record.highscore[i] < 0) return "negative score of level " + std::to_string(i + 1);
        if (record.star[i] < 0 || record.star[i] > kMaxStars) return "impossible stars on level " + std::to_string(i + 1);
    }
    return {};
}

std::string saveImageProblem(const SaveImage& image) {
    // Has to be tested on the bytes: decoding turns any value but 0 into true, so a 2 would no
    // longer show.
    if (image[offsetof(strSaveData, isfresh)] > 1) return "a fresh-game flag that is neither 0 nor 1";
    for (int i = 0; i < kBoosterCount; ++i) {
        if (image[offsetof(strSaveData, items) + i] > 1) return "a booster flag that is neither 0 nor 1";
    }
    return saveRecordProblem(decodeSaveImage(image));
}

// Uses the same limits as saveRecordProblem, so a clamped record passes that check. Coins of -5
// become 0, and 7 stars become 3.
void clampSaveRecord(strSaveData& record) {
    record.currcoin = std::max(record.currcoin, 0);
    record.lastplay = std::clamp(record.lastplay, 0, kMaxLevels - 1);
    record.playableid = std::clamp(record.playableid, 0, kMaxLevels - 1);
    for (int i = 0; i < kMaxLevels; ++i) {
        record.highscore[i] = std::max(record.highscore[i], 0);
        record.star[i] = std::clamp(record.star[i], 0, kMaxStars);
    }
}
