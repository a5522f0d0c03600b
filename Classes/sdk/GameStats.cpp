/*
 * Turns the statistics list into compact JSON text by joining strings, with each title and value
 * passed through the escaper first.
 */
#include "sdk/GameStats.h"

#include <cstdio>

namespace VemloxSDK {

std::string escapeJsonString(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, the bytes of a non-ASCII UTF-8 character are negative (0xC3 is
        // -61) and would pass the < 0x20 test below; the unsigned copy keeps them out of it.
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string GameStats::ToJson() const {
    std::string json = "[";
    for (size_t i = 0; i < size(); ++i) {
        const GameStat& stat = (*this)[i];
        // The comma goes before every entry but the first, so an empty list gives "[]".
        if (i > 0) json += ',';
        json += "{\"title\":\"" + escapeJsonString(stat.getTitle()) + "\",\"value\":\"" +
                escapeJsonString(stat.getValue()) + "\",\"public\":\"" + (stat.getIsPublic() ? "true" : "false") +
                "\"}";
    }
    json += ']';
    return json;
}

}  // namespace VemloxSDK
