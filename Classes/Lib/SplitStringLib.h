#pragma once
// Readers of colours, points, booleans and lists from separated text.

#include <string>
#include <vector>

#include "engine/Types.h"

// Splits `text` at every `separator`, left to right; the text after the last separator is the
// last field. Empty fields are kept only when `keepEmpty`; an empty text gives no fields.
std::vector<std::string> meSplit(const std::string& text, char separator, bool keepEmpty);

class SplitStringLib {
public:
    // Up to four integer fields: red, green, blue, alpha, each modulo 256. Missing colour fields
    // read 0, a missing alpha 255.
    static engine::Color4B getColor4B(const std::string& text, char separator);
    // Up to two float fields: x, y (missing ones read 0).
    static engine::Vec2 getVec2(const std::string& text, char separator);
    // True exactly for "True".
    static bool getBoolValue(const std::string& text);
    // Every field, read as lines ending at the separator: empty fields between separators are
    // kept, a separator at the very end adds none, an empty text gives none.
    static std::vector<std::string> splitString(const std::string& text, char separator);
};
