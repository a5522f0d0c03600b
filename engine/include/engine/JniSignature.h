#pragma once
// JNI method signatures ("(Ljava/lang/String;J)V") read into the value kinds the bridge converts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The Java types the bridge can pass and return. Anything else in a signature is UNSUPPORTED:
// such a method can be looked up but never called.
enum class JniType {
    VOID,           // V (results only)
    BOOLEAN,        // Z
    INT,            // I
    LONG,           // J
    FLOAT,          // F
    DOUBLE,         // D
    STRING,         // Ljava/lang/String;
    STRING_ARRAY,   // [Ljava/lang/String;
    BOOLEAN_ARRAY,  // [Z
    STRING_MAP,     // Ljava/util/Map; of strings to strings
    UNSUPPORTED,    // B, C, S, other classes, other arrays
};

// The type's name as a Java programmer writes it ("boolean", "String[]", "Map<String,String>").
const char* jniTypeName(JniType type);

struct JniSignature {
    std::vector<JniType> parameters;
    JniType result = JniType::VOID;
    // Descriptors of the parameters as written, for messages ("Ljava/lang/String;", "I").
    std::vector<std::string> parameterDescriptors;
    std::string resultDescriptor;

    // Reads a signature; nullopt when it is not a well-formed method descriptor.
    static std::optional<JniSignature> parse(std::string_view signature);

    // True when every parameter and the result can cross the bridge.
    bool isSupported() const;
};

} // namespace engine
