/*
 * Two splitters with different rules, and readers that turn text into colours, points and
 * booleans. The colour and point readers go through splitString, so an empty field in the middle
 * keeps its place: "1,,3" still has 3 as its third field.
 */
#include "Lib/SplitStringLib.h"

#include <cstdlib>
#include <sstream>

std::vector<std::string> meSplit(const std::string& text, char separator, bool keepEmpty) {
    std::vector<std::string> fields;
    if (text.empty()) return fields;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        std::string field = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (keepEmpty || !field.empty()) fields.push_back(std::move(field));
        // The last field is already stored here. Going on would restart the scan, since npos + 1
        // wraps to 0.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fields;
}

engine::Color4B SplitStringLib::getColor4B(const std::string& text, char separator) {
    std::vector<std::string> fields = splitString(text, separator);
    auto channel = [&](size_t i, uint8_t missing) {
        if (i >= fields.size()) return missing;
        // Text that does not start with a number reads as 0, for a present alpha field too.
        long value = std::strtol(fields[i].c_str(), nullptr, 10);
        // Keeps the low eight bits: 300 gives 44 and -1 gives 255.
        return static_cast<uint8_t>(static_cast<unsigned long>(value) & 0xFFu);
    };
    return {channel(0, 0), channel(1, 0), channel(2, 0), channel(3, 255)};
}

engine::Vec2 SplitStringLib::getVec2(const std::string& text, char separator) {
    std::vector<std::string> fields = splitString(text, separator);
    auto component = [&](size_t i) { return i < fields.size() ? std::strtof(fields[i].c_str(), nullptr) : 0.0f; };
    return {component(0), component(1)};
}

bool SplitStringLib::getBoolValue(const std::string& text) { return text == "True"; }

std::vector<std::string> SplitStringLib::splitString(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::istringstream stream(text);
    std::string field;
    while (std::getline(stream, field, separator)) fields.push_back(field);
    return fields;
}
