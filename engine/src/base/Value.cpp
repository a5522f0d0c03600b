/*
 * Implements a value that holds one of several types, chosen at run time. Numbers and booleans sit
 * directly in a union, while strings, vectors and maps are heap objects owned by exactly one
 * Value. type_ says which union member is live, so copying, clearing and comparing all switch on
 * it and the two must change together. The as... accessors convert where they can and otherwise
 * fall back to zero, false or something empty.
 */
#include "engine/Value.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <utility>

namespace engine {

const Value Value::Null;

namespace {
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
// Handed out by the non-const container accessors when the type does not match. One per thread, so
// threads that write into them do not collide.
thread_local ValueVector scratchVector;
thread_local ValueMap scratchMap;

// Tries 1 to 16 digits and keeps the first text that parses back to exactly v, so 0.1 stops at one
// digit. 17 digits are enough for every finite double; NaN equals nothing, so it also ends up with
// the text from the first call.
std::string formatNumber(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    // Shortest text that reads back the same value.
    for (int precision = 1; precision < 17; ++precision) {
        char shorter[64];
        std::snprintf(shorter, sizeof shorter, "%.*g", precision, v);
        if (std::strtod(shorter, nullptr) == v) return shorter;
    }
    return buffer;
}
} // namespace

Value::Value(bool v) : type_(Type::BOOLEAN) { u_.boolean = v; }
Value::Value(int v) : type_(Type::INTEGER) { u_.integer = v; }
Value::Value(float v) : type_(Type::FLOAT) { u_.floating = v; }
Value::Value(double v) : type_(Type::DOUBLE) { u_.real = v; }
// Null becomes an empty string, so a STRING value has a real string behind u_.text.
Value::Value(const char* v) : type_(Type::STRING) { u_.text = new std::string(v ? v : ""); }
Value::Value(std::string v) : type_(Type::STRING) { u_.text = new std::string(std::move(v)); }
Value::Value(ValueVector v) : type_(Type::VECTOR) { u_.vector = new ValueVector(std::move(v)); }
Value::Value(ValueMap v) : type_(Type::MAP) { u_.map = new ValueMap(std::move(v)); }
Value::Value(const Value& other) { copyFrom(other); }
Value::Value(Value&& other) noexcept : type_(other.type_), u_(other.u_) {
    // The source gives up its pointer; left as it was, both destructors would delete the same
    // object.
    other.type_ = Type::NONE;
    other.u_ = {};
}
Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copying before anything is cleared keeps the old content if an allocation throws, and
        // lets other be an element inside this value's own vector or map.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}
Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        clear();
        type_ = std::exchange(other.type_, Type::NONE);
        u_ = std::exchange(other.u_, {});
    }
    return *this;
}
Value::~Value() { clear(); }

void Value::clear() {
    switch (type_) {
    case Type::STRING: delete u_.text; break;
    case Type::VECTOR: delete u_.vector; break;
    case Type::MAP: delete u_.map; break;
    default: break;
    }
    type_ = Type::NONE;
    u_ = {};
}

// Deep copy into an object that owns nothing yet: what u_ pointed to before is overwritten, not
// freed.
void Value::copyFrom(const Value& other) {
    type_ = other.type_;
    switch (type_) {
    case Type::STRING: u_.text = new std::string(*other.u_.text); break;
    case Type::VECTOR: u_.vector = new ValueVector(*other.u_.vector); break;
    case Type::MAP: u_.map = new ValueMap(*other.u_.map); break;
    default: u_ = other.u_; break;
    }
}

// The types must match before contents are compared, so INTEGER 1 and DOUBLE 1.0 differ. Vectors
// and maps compare their elements through this same operator.
bool Value::operator==(const Value& other) const {
    if (type_ != other.type_) return false;
    switch (type_) {
    case Type::NONE: return true;
    case Type::BOOLEAN: return u_.boolean == other.u_.boolean;
    case Type::INTEGER: return u_.integer == other.u_.integer;
    case Type::FLOAT: return u_.floating == other.u_.floating;
    case Type::DOUBLE: return u_.real == other.u_.real;
    case Type::STRING: return *u_.text == *other.u_.text;
    case Type::VECTOR: return *u_.vector == *other.u_.vector;
    case Type::MAP: return *u_.map == *other.u_.map;
    }
    return false;
}

bool Value::asBool() const {
    switch (type_) {
    case Type::BOOLEAN: return u_.boolean;
    case Type::INTEGER: return u_.integer != 0;
    case Type::FLOAT: return u_.floating != 0;
    case Type::DOUBLE: return u_.real != 0;
    // Only these three texts are false; "0.0" and "False" count as true.
    case Type::STRING: return !(*u_.text == "0" || *u_.text == "false" || u_.text->empty());
    default: return false;
    }
}

namespace {
// Whole part of a number from a file, saturating at the ends of int; NaN is 0.
int saturatingInt(double value) {
    if (!(value == value)) return 0;
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined. 3000000000.0 gives INT_MAX, and -2.7 is cut towards zero to -2.
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}
} // namespace

int Value::asInt() const {
    switch (type_) {
    case Type::BOOLEAN: return u_.boolean ? 1 : 0;
    case Type::INTEGER: return u_.integer;
    case Type::FLOAT: return saturatingInt(u_.floating);
    case Type::DOUBLE: return saturatingInt(u_.real);
    case Type::STRING: {
        // atoi's digits, without its undefined overflow.
        long long value = std::strtoll(u_.text->c_str(), nullptr, 10);
        // strtoll stops at the first character that is no digit and saturates by itself, so "12px"
        // gives 12, "abc" gives 0 and "3000000000" is clamped to INT_MAX.
        return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    }
    default: return 0;
    }
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

double Value::asDouble() const {
    switch (type_) {
    case Type::BOOLEAN: return u_.boolean ? 1.0 : 0.0;
    case Type::INTEGER: return u_.integer;
    case Type::FLOAT: return u_.floating;
    case Type::DOUBLE: return u_.real;
    case Type::STRING: return std::atof(u_.text->c_str());
    default: return 0.0;
    }
}

std::string Value::asString() const {
    switch (type_) {
    case Type::BOOLEAN: return u_.boolean ? "true" : "false";
    case Type::INTEGER: return std::to_string(u_.integer);
    // The float is widened first and its digits must match as a double, so 0.1f prints as
    // 0.10000000149011612.
    case Type::FLOAT: return formatNumber(u_.floating);
    case Type::DOUBLE: return formatNumber(u_.real);
    case Type::STRING: return *u_.text;
    default: return {};
    }
}

const ValueVector& Value::asValueVector() const { return type_ == Type::VECTOR ? *u_.vector : kEmptyVector; }
const ValueMap& Value::asValueMap() const { return type_ == Type::MAP ? *u_.map : kEmptyMap; }
ValueVector& Value::asValueVector() {
    if (type_ == Type::VECTOR) return *u_.vector;
    // Emptied on every mismatch, so nothing written through an earlier reference is seen again.
    // The value itself keeps its type and content.
    scratchVector.clear();
    return scratchVector;
}
ValueMap& Value::asValueMap() {
    if (type_ == Type::MAP) return *u_.map;
    scratchMap.clear();
    return scratchMap;
}

// The reference points into the map, or to the shared Null for a missing key, so it must not
// outlive the map entry.
const Value& valueForKey(const ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

} // namespace engine
