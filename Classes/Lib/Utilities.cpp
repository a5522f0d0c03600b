/*
 * Helpers for reading and writing numbers, splitting text, hashing, time and node trees, plus a
 * message label that animates and removes itself. The parsers walk the characters themselves and
 * take null as 0. The number writers share one buffer through formatInto, and the explode
 * functions build on one another, with meSplit at the bottom.
 */
#include "Lib/Utilities.h"

#include <sys/time.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

#include "Lib/Random.h"
#include "Lib/SplitStringLib.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace {

// Works for negative char values too, which std::isdigit does not accept.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Optional "-" and leading digits, accumulated in 32 bits that wrap.
int32_t parseInt32(const char* text) {
    if (!text) return 0;
    bool negative = *text == '-';
    if (negative) ++text;
    // Unsigned, so that overflow wraps instead of being undefined: "4294967297" gives 1.
    uint32_t value = 0;
    for (; isDigit(*text); ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// Formats in two passes: the first only measures, the second writes into a buffer of that length.
// The extra 1 in the size is for the terminator that the string keeps after its characters. The
// returned pointer belongs to `buffer` and lasts until that changes.
template <class... Args>
const char* formatInto(std::string& buffer, const char* format, Args... args) {
    int length = std::snprintf(nullptr, 0, format, args...);
    buffer.assign(static_cast<size_t>(std::max(length, 0)), '\0');
    std::snprintf(buffer.data(), buffer.size() + 1, format, args...);
    return buffer.c_str();
}

// The label of one pushLog message; null when the font cannot be opened.
engine::Node* createLogLabel(const char* text) {
    engine::Label* label = engine::Label::createWithTTF(text, "fonts/myriadprobold.ttf", 60, engine::Size::ZERO,
                                                        engine::TextHAlignment::CENTER,
                                                        engine::TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->enableOutline(engine::Color4B::BLACK, 2);
    label->setAdditionalKerning(-2);
    label->setColor(engine::Color3B{255, 77, 30});
    return label;
}

}  // namespace

Utilities* Utilities::shareUtilities() {
    static Utilities* shared = new Utilities();  // lives for the whole process
    return shared;
}

int Utilities::atoi(const char* text) { return parseInt32(text); }

long Utilities::atol(const char* text) { return parseInt32(text); }

long long Utilities::atoll(const char* text) {
    if (!text) return 0;
    bool negative = *text == '-';
    if (negative) ++text;
    uint64_t value = 0;
    // A character that is no digit adds its distance from '0': "12a" gives 120 + 49 = 169. The
    // step through int64_t lets characters below '0' subtract correctly in 64 bits.
    for (; *text; ++text) value = value * 10u + static_cast<uint64_t>(static_cast<int64_t>(*text - '0'));
    return static_cast<long long>(negative ? 0u - value : value);
}

float Utilities::atof(const char* text) {
    if (!text) return 0;
    bool negative = *text == '-';
    if (negative) ++text;
    double value = 0;
    for (; isDigit(*text); ++text) value = value * 10 + (*text - '0');
    if (*text == '.') {
        ++text;
        // Each fraction digit counts a tenth of the one before: ".25" gives 2 × 0.1 + 5 × 0.01.
        // The sum is kept in double and narrowed to float once, at the end.
        double weight = 0.1;
        for (; isDigit(*text); ++text) {
            value += (*text - '0') * weight;
            weight *= 0.1;
        }
    }
    float result = static_cast<float>(value);
    return negative ? -result : result;
}

const char* Utilities::itoa(int value) { return formatInto(buffer, "%d", value); }

const char* Utilities::ltoa(long value) { return formatInto(buffer, "%ld", value); }

const char* Utilities::ftoa(float value) {
    formatInto(buffer, "%f", static_cast<double>(value));
    size_t dot = buffer.find('.');
    // Text without a dot, such as "inf" or "nan", is left as it is.
    if (dot != std::string::npos && dot > 0) {
        size_t last = buffer.find_last_not_of('0');
        // For a whole number the last character other than 0 is the dot itself, so nothing is cut.
        if (last != std::string::npos && last > dot) buffer.erase(last + 1);
    }
    return buffer.c_str();
}

// Rounds down, also below zero: 2.7 gives 2 and -2.1 gives -3. Values outside the range of int are
// held at its ends, because casting them would be undefined.
int Utilities::round(float value) {
    double whole = std::floor(static_cast<double>(value));
    // Written as a negated test because every comparison with NaN is false, which brings NaN in
    // here.
    if (!(whole > INT_MIN)) return INT_MIN;  // also NaN
    if (whole > INT_MAX) return INT_MAX;
    return static_cast<int>(whole);
}

uint32_t Utilities::random() {
    // No generator is kept between calls: the result is the first draw of a new one built from the
    // current seed.
    Random generator(static_cast<long>(Random::getSeed()));
    return generator.next();
}

uint32_t Utilities::getHashCodeByString(const char* text) {
    uint32_t hash = 0;
    if (!text) return hash;
    for (const unsigned char* byte = reinterpret_cast<const unsigned char*>(text); *byte; ++byte) {
        hash *= 16777619u;
        // Only ASCII letters are folded, so "a" and "A" both hash to 65. Bytes from 128 up, as in
        // UTF-8 letters, go in unchanged, and reading them as unsigned keeps them from being
        // sign-extended.
        hash ^= *byte < 128 ? static_cast<uint32_t>(std::toupper(*byte)) : *byte;
    }
    return hash;
}

int64_t Utilities::getCurrentMicroseconds() {
    timeval now{};
    gettimeofday(&now, nullptr);
    // Widened before multiplying, so the product cannot overflow a 32-bit time_t. 5 s and 250000
    // µs give 5250.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

long Utilities::getCurrentSeconds() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<long>(now.tv_sec);
}

std::vector<std::string> Utilities::explodeStringToArr(const std::string& text, char separator) {
    // Empty fields are dropped, so later ones move up: "a,,b" gives two entries, with b at index
    // 1.
    return meSplit(text, separator, false);
}

std::map<std::string, std::string> Utilities::explodeStringToMap(const std::string& text, char pairSeparator,
                                                                 char keyValueSeparator) {
    std::map<std::string, std::string> result;
    for (const std::string& field : meSplit(text, pairSeparator, false)) {
        // Empty parts are kept here, so "a=" counts as two parts and stores an empty value, while
        // "a" and "a=b=c" are skipped.
        std::vector<std::string> parts = meSplit(field, keyValueSeparator, true);
        if (parts.size() == 2) result.emplace(parts[0], parts[1]);  // the first occurrence wins
    }
    return result;
}

std::vector<std::map<std::string, std::string>> Utilities::explodeStringToArrMap(const std::string& text,
                                                                                 char itemSeparator,
                                                                                 char pairSeparator) {
    std::vector<std::map<std::string, std::string>> result;
    for (const std::string& item : meSplit(text, itemSeparator, false)) {
        std::map<std::string, std::string> map = explodeStringToMap(item, pairSeparator, '=');
        // Positions in the result can differ from those in the text, since an item without a valid
        // pair leaves no entry.
        if (!map.empty()) result.push_back(std::move(map));
    }
    return result;
}

void Utilities::pauseAllInNode(engine::Node* node) {
    if (!node) return;
    for (engine::Node* child : node->getChildren()) pauseAllInNode(child);
    node->pause();
}

void Utilities::resumeAllInNode(engine::Node* node) {
    if (!node) return;
    for (engine::Node* child : node->getChildren()) resumeAllInNode(child);
    // Called whether or not the node was paused by pauseAllInNode, so one paused separately is
    // resumed as well.
    node->resume();
}

void Utilities::pushLog(const char* text) {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (!scene || !text) return;
    engine::Node* label = createLogLabel(text);
    if (!label) return;
    // Anchored at the middle of its bottom edge, so the label grows upwards from its position
    // whatever its scale.
    label->setAnchorPoint({0.5f, 0.0f});
    const float width = director->getVisibleSize().width;
    label->setPosition(width / 2, 20);
    // A long message is made smaller until it fits the screen's width.
    const float textWidth = label->getContentSize().width;
    // On a screen 1000 wide a text of 1200 gets 960 / 1200 = 0.8. It then starts at 1.6 × 0.8 =
    // 1.28 and shrinks to 0.8.
    const float fit = textWidth > width * 0.96f ? width * 0.96f / textWidth : 1.0f;
    label->setOpacity(0);
    label->setScale(1.6f * fit);
    scene->addChild(label, kMessageZOrder);
    // Spawn lasts as long as its longest part, 1 s, so the label stays for 1 + 1 + 0.1 = 2.1 s.
    // RemoveSelf must come last, as it takes the label out of the scene.
    label->runAction(engine::Sequence::create({
        engine::Spawn::create({engine::FadeIn::create(0.1f), engine::ScaleTo::create(0.1f, fit),
                               engine::DelayTime::create(1.0f)}),
        engine::DelayTime::create(1.0f),
        engine::FadeOut::create(0.1f),
        engine::RemoveSelf::create(),
    }));
}
