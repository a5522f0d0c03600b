/*
 * Turns a JNI method descriptor such as (IZ)V into parameter types, a result type and the
 * descriptor text of each. parse() walks the string once with a single position, which
 * readDescriptor() moves past each field. A well-formed type with no matching JniType becomes
 * UNSUPPORTED and does not fail the parse, so success alone does not mean that isSupported()
 * holds.
 */
#include "engine/JniSignature.h"

namespace engine {

const char* jniTypeName(JniType type) {
    switch (type) {
    case JniType::VOID: return "void";
    case JniType::BOOLEAN: return "boolean";
    case JniType::INT: return "int";
    case JniType::LONG: return "long";
    case JniType::FLOAT: return "float";
    case JniType::DOUBLE: return "double";
    case JniType::STRING: return "String";
    case JniType::STRING_ARRAY: return "String[]";
    case JniType::BOOLEAN_ARRAY: return "boolean[]";
    case JniType::STRING_MAP: return "Map<String,String>";
    case JniType::UNSUPPORTED: break;
    }
    return "unsupported";
}

namespace {

// Reads one field descriptor at `pos`; false when malformed.
bool readDescriptor(std::string_view text, size_t& pos, std::string& descriptor, JniType& type) {
    // Stays at the first '[' so that the copied descriptor keeps its array brackets.
    size_t start = pos;
    size_t dims = 0;
    while (pos < text.size() && text[pos] == '[') { ++pos; ++dims; }
    if (pos >= text.size()) return false;
    char c = text[pos];
    std::string_view className;
    if (c == 'L') {
        size_t end = text.find(';', pos);
        // Refuses a class name with no closing ';' and the empty name in "L;".
        if (end == std::string_view::npos || end == pos + 1) return false;
        className = text.substr(pos + 1, end - pos - 1);
        pos = end + 1;
    } else if (std::string_view("ZBCSIJFD").find(c) != std::string_view::npos) {
        ++pos;
    } else {
        // 'V' ends up here too: void is legal only as a result, and parse() handles it before
        // calling.
        return false;
    }
    descriptor = std::string(text.substr(start, pos - start));

    type = JniType::UNSUPPORTED;
    if (dims == 0) {
        switch (c) {
        case 'Z': type = JniType::BOOLEAN; break;
        case 'I': type = JniType::INT; break;
        case 'J': type = JniType::LONG; break;
        case 'F': type = JniType::FLOAT; break;
        case 'D': type = JniType::DOUBLE; break;
        case 'L':
            if (className == "java/lang/String") type = JniType::STRING;
            else if (className == "java/util/Map") type = JniType::STRING_MAP;
            break;
        default: break;
        }
    } else if (dims == 1) {
        if (c == 'Z') type = JniType::BOOLEAN_ARRAY;
        else if (c == 'L' && className == "java/lang/String") type = JniType::STRING_ARRAY;
    }
    return true;
}

} // namespace

std::optional<JniSignature> JniSignature::parse(std::string_view text) {
    if (text.empty() || text[0] != '(') return std::nullopt;
    JniSignature signature;
    size_t pos = 1;
    // For (I[Z)V, pos goes 1, 2, 4: the loop stores INT and BOOLEAN_ARRAY and stops on ')'. Both
    // vectors grow together, so one index fits both.
    while (pos < text.size() && text[pos] != ')') {
        std::string descriptor;
        JniType type;
        if (!readDescriptor(text, pos, descriptor, type)) return std::nullopt;
        signature.parameters.push_back(type);
        signature.parameterDescriptors.push_back(std::move(descriptor));
    }
    if (pos >= text.size()) return std::nullopt;  // no ')'
    ++pos;
    if (pos < text.size() && text[pos] == 'V') {
        signature.result = JniType::VOID;
        signature.resultDescriptor.assign(1, 'V');  // operator=("V") trips a false -Wrestrict in GCC 12
        ++pos;
    } else if (!readDescriptor(text, pos, signature.resultDescriptor, signature.result)) {
        return std::nullopt;
    }
    // Text left over after the result, as in ()VI, makes the whole signature invalid.
    if (pos != text.size()) return std::nullopt;
    return signature;
}

// A VOID result passes; parse() never puts VOID among the parameters.
bool JniSignature::isSupported() const {
    if (result == JniType::UNSUPPORTED) return false;
    for (JniType type : parameters)
        if (type == JniType::UNSUPPORTED) return false;
    return true;
}

} // namespace engine
