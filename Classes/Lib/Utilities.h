#pragma once
// Text and number helpers shared by the toolkit and the screens, and pushLog, the short message
// flashed at the bottom of the screen.
//
// The shared instance is also the result buffer of itoa, ltoa and ftoa: each conversion
// overwrites it, and the returned text stays valid until the next one.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine { class Node; }

class Utilities : public engine::Ref {
public:
    static Utilities* shareUtilities();

    // Optional "-", then decimal digits up to the first other character, in 32 bits (wrapping).
    // Nothing is skipped: no spaces, no "+". No digits gives 0.
    static int atoi(const char* text);
    static long atol(const char* text);
    // Optional "-", then every remaining character taken as a digit, in 64 bits.
    static long long atoll(const char* text);
    // Optional "-", digits, optionally "." and fraction digits; the first other character ends it.
    static float atof(const char* text);

    const char* itoa(int value);
    const char* ltoa(long value);
    // "%f" with the zeros after the last significant fraction digit cut: 2.5 gives "2.5",
    // 3 gives "3.000000".
    const char* ftoa(float value);
    // The shared buffer (the last conversion's text).
    const std::string& getString() const { return buffer; }
    const char* getCString() const { return buffer.c_str(); }

    // The largest whole number not above `value`.
    static int round(float value);
    static uint32_t random();
    // Case-insensitive (ASCII) 32-bit hash; 0 for the empty text.
    static uint32_t getHashCodeByString(const char* text);
    // Milliseconds since the epoch.
    static int64_t getCurrentMicroseconds();
    static long getCurrentSeconds();

    static std::vector<std::string> explodeStringToArr(const std::string& text, char separator);
    // "a=1;b=2" → {a: 1, b: 2}: fields that do not split into exactly two parts are skipped,
    // the first occurrence of a key wins.
    static std::map<std::string, std::string> explodeStringToMap(const std::string& text, char pairSeparator,
                                                                 char keyValueSeparator);
    // Items split at `itemSeparator`, each read as a map of "key=value" pairs; empty maps dropped.
    static std::vector<std::map<std::string, std::string>> explodeStringToArrMap(const std::string& text,
                                                                                 char itemSeparator,
                                                                                 char pairSeparator);

    // Pause or resume a whole tree: children before their parent, depth first.
    static void pauseAllInNode(engine::Node* node);
    static void resumeAllInNode(engine::Node* node);

    // Flashes `text` at the bottom of the running scene for about two seconds, drawn over
    // everything the scene holds (a banner advert the host draws there included).
    static void pushLog(const char* text);
    static constexpr int kMessageZOrder = INT32_MAX;

private:
    Utilities() = default;
    std::string buffer;
};
