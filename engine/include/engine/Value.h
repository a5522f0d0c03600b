#pragma once
// A dynamically typed value, as read from property lists and settings.

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING, VECTOR, MAP };

    Value() = default;
    explicit Value(bool v);
    explicit Value(int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(const char* v);
    explicit Value(std::string v);
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    bool operator==(const Value& other) const;

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    // Conversions follow the usual lenient rules: numbers from strings ("25" → 25, "abc" → 0),
    // booleans from "true"/"false"/numbers, strings from numbers; containers convert to nothing.
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // Container access; a value of another type gives an empty container.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    static const Value Null;

private:
    void clear();
    void copyFrom(const Value& other);

    Type type_ = Type::NONE;
    union {
        bool boolean;
        int integer;
        float floating;
        double real;
        std::string* text;
        ValueVector* vector;
        ValueMap* map;
    } u_{};
};

// Reads key from a map, or Value::Null when absent.
const Value& valueForKey(const ValueMap& map, const std::string& key);

} // namespace engine
