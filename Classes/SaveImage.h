#pragma once
// The save file's 820-byte image of strSaveData (little-endian, field by field at the record's
// offsets, padding zero) and the checks a record read from outside must pass.

#include <array>
#include <cstdint>
#include <string>

#include "GameRecords.h"

using SaveImage = std::array<uint8_t, kSaveDataSize>;

SaveImage encodeSaveImage(const strSaveData& record);
// Flag bytes read as true when non-zero.
strSaveData decodeSaveImage(const SaveImage& image);

// Empty when every value of the record is one the game can produce: coins not negative, level
// indices within 0..99, scores not negative, stars 0 to 3. Otherwise what is wrong, for a message.
std::string saveRecordProblem(const strSaveData& record);
// As saveRecordProblem, and the flag bytes must be 0 or 1.
std::string saveImageProblem(const SaveImage& image);
// Brings every value into its range (the same ranges), for a damaged record kept for want of
// a better one.
void clampSaveRecord(strSaveData& record);
