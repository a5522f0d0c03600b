/*
 * Converts between property-list XML and the engine's Value tree. parse() lets tinyxml2 read the
 * text and then walks the elements, with dictionaries and arrays calling back into parseElement()
 * for their contents; one bad element makes the whole parse give nullopt instead of a partial
 * tree. write() walks a Value the other way and appends indented text. The two directions depend
 * on each other: whatever the writer encodes as base64 or as character references, the reader must
 * turn back into the same bytes.
 */
#include "engine/PropertyList.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

namespace engine::plist {

namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

// The four characters XML counts as white space, whatever the locale, which isspace() would not
// promise.
bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isXmlSpace(text[begin])) ++begin;
    while (end > begin && isXmlSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Strings holding bytes XML cannot carry (NUL and the other control characters but tab, line
// feed and carriage return) are written base64 in a <string encoding="base64"> (or <key …>);
// the reader decodes exactly those, so every string the writer is given reads back the same.
const char* const kBase64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool needsBase64(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // char may be signed, and then a UTF-8 byte such as 0xC3 would be negative and pass for a
        // control character. Bytes from 0x80 up are written as they are.
        auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F;
    });
}

// Packs three bytes into 24 bits and takes four 6-bit digits from the top. "A" (65) gives chunk
// 0x410000, digits 16 and 16, and so "QQ==".
std::string toBase64(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t chunk = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64Digits[(chunk >> 18) & 63];
        out += kBase64Digits[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64Digits[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64Digits[chunk & 63] : '=';
    }
    return out;
}

// nullopt for text that is not base64 (white space is skipped).
std::optional<std::string> fromBase64(const std::string& text) {
    std::string out;
    uint32_t chunk = 0;
    // Counts the bits in chunk not yet written out. For "QQ==", the digits 16 and 16 make 1040
    // with 12 bits; shifted right by 4 that is 65, "A", and the 4 bits left over are dropped.
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        if (isXmlSpace(c)) continue;
        // After the first '=' only more of them or white space may follow. They are not counted,
        // so "QQ" reads like "QQ==".
        if (c == '=') {
            padding = true;
            continue;
        }
        // strchr() also finds the terminating zero of the digit string, so a zero character has to
        // be ruled out first.
        const char* digit = c ? std::strchr(kBase64Digits, c) : nullptr;
        if (!digit || padding) return std::nullopt;
        chunk = (chunk << 6) | static_cast<uint32_t>(digit - kBase64Digits);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((chunk >> bits) & 0xFF);
        }
    }
    return out;
}

bool isBase64Element(const XMLElement& element) {
    const char* encoding = element.Attribute("encoding");
    return encoding && std::string(encoding) == "base64";
}

// The text of a leaf element (text and CDATA pieces joined, base64 decoded when the element
// says so); nullopt when it holds elements or its base64 is broken.
std::optional<std::string> leafText(const XMLElement& element) {
    std::string text;
    // Comments between the pieces are skipped, so a text broken up by one is joined again.
    for (const XMLNode* child = element.FirstChild(); child; child = child->NextSibling()) {
        if (child->ToElement()) return std::nullopt;
        if (const auto* piece = child->ToText()) text += piece->Value();
    }
    if (isBase64Element(element)) return fromBase64(text);
    return text;
}

// The whole trimmed text must be a decimal number: "12px", an empty element and anything beyond
// long long are refused.
std::optional<Value> parseInteger(const std::string& raw) {
    std::string text = trimmed(raw);
    if (text.empty()) return std::nullopt;
    // strtoll() sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    long long number = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE) return std::nullopt;
    // 2147483647 stays an integer; 3000000000 falls through and becomes a double.
    if (number >= INT_MIN && number <= INT_MAX) return Value(static_cast<int>(number));
    // Too wide for the engine's integer: keep the magnitude rather than wrapping.
    return Value(static_cast<double>(number));
}

// Accepts whatever strtod() does, including exponents, "inf" and "nan". Unlike parseInteger(), it
// does not refuse a number that is out of range.
std::optional<Value> parseReal(const std::string& raw) {
    std::string text = trimmed(raw);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    if (*end != '\0') return std::nullopt;
    return Value(number);
}

// Declared ahead because parseDict() and parseArray() call it for nested values.
std::optional<Value> parseElement(const XMLElement& element);

// Children must alternate between a key and its value. pendingKey is set while a key waits for its
// value and otherwise null. When a key occurs twice, the later value wins.
std::optional<Value> parseDict(const XMLElement& element) {
    ValueMap map;
    const XMLElement* pendingKey = nullptr;
    std::string key;
    for (const XMLNode* child = element.FirstChild(); child; child = child->NextSibling()) {
        // tinyxml2 makes no text node for the line breaks and tabs between entries, so any text
        // found here is real content.
        if (child->ToText()) return std::nullopt; // stray text between entries
        const XMLElement* entry = child->ToElement();
        if (!entry) continue;                      // comments and the like
        if (!pendingKey) {
            if (std::string(entry->Name()) != "key") return std::nullopt;
            auto text = leafText(*entry);
            if (!text) return std::nullopt;
            key = std::move(*text);
            pendingKey = entry;
            continue;
        }
        // A second <key> in a row also ends here and is refused, as parseElement() does not know
        // that name.
        auto value = parseElement(*entry);
        if (!value) return std::nullopt;
        map[key] = std::move(*value);
        pendingKey = nullptr;
    }
    if (pendingKey) return std::nullopt; // a key without its value
    return Value(std::move(map));
}

std::optional<Value> parseArray(const XMLElement& element) {
    ValueVector vector;
    for (const XMLNode* child = element.FirstChild(); child; child = child->NextSibling()) {
        if (child->ToText()) return std::nullopt;
        const XMLElement* item = child->ToElement();
        if (!item) continue;
        auto value = parseElement(*item);
        if (!value) return std::nullopt;
        vector.push_back(std::move(*value));
    }
    return Value(std::move(vector));
}

// Dates and data are kept as their text: <data> is not decoded unless it carries the encoding
// attribute. An unknown element name gives nullopt.
std::optional<Value> parseElement(const XMLElement& element) {
    const std::string name = element.Name();
    if (name == "dict") return parseDict(element);
    if (name == "array") return parseArray(element);
    if (name == "true" || name == "false") {
        if (element.FirstChildElement()) return std::nullopt;
        return Value(name == "true");
    }
    if (name == "string" || name == "date" || name == "data" || name == "integer" || name == "real") {
        auto text = leafText(element);
        if (!text) return std::nullopt;
        if (name == "integer") return parseInteger(*text);
        if (name == "real") return parseReal(*text);
        return Value(std::move(*text));
    }
    return std::nullopt;
}

// --- writing -----------------------------------------------------------------------------------

std::string shortestFloat(float v) {
    char text[32];
    // Takes the fewest digits that read back as the same float: 0.1f is written "0.1", not
    // "0.100000001". Nine significant digits are enough for every float; a NaN never compares
    // equal and leaves the loop with the last text.
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(v));
        if (std::strtof(text, nullptr) == v) return text;
    }
    return text;
}

void appendEscaped(std::string& out, const std::string& text) {
    // The parser drops text made only of white space, so such a string is written as character
    // references; a carriage return is always one, or XML's line-end rule would eat it.
    bool allSpace = std::all_of(text.begin(), text.end(), isXmlSpace);
    for (char c : text) {
        // A string of one space becomes "&#32;". For an empty string allSpace is true as well, but
        // there is nothing to loop over.
        if (allSpace || c == '\r') {
            out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
}

// Appends one value, indented by depth tabs and ended by a line break. A null value appends
// nothing, so a null item in an array is dropped and those after it move up.
void writeValue(std::string& out, const Value& value, int depth) {
    std::string indent(static_cast<size_t>(depth), '\t');
    switch (value.getType()) {
    case Value::Type::NONE: return; // the format has no null: absent is the same thing
    case Value::Type::BOOLEAN: out += indent + (value.asBool() ? "<true/>\n" : "<false/>\n"); return;
    case Value::Type::INTEGER: out += indent + "<integer>" + value.asString() + "</integer>\n"; return;
    case Value::Type::FLOAT: out += indent + "<real>" + shortestFloat(value.asFloat()) + "</real>\n"; return;
    case Value::Type::DOUBLE: out += indent + "<real>" + value.asString() + "</real>\n"; return;
    case Value::Type::STRING:
        if (needsBase64(value.asString())) {
            out += indent + "<string encoding=\"base64\">" + toBase64(value.asString()) + "</string>\n";
            return;
        }
        // No line break or tab may be added between the tags, because it would become part of the
        // string.
        out += indent + "<string>";
        appendEscaped(out, value.asString());
        out += "</string>\n";
        return;
    case Value::Type::VECTOR: {
        const auto& vector = value.asValueVector();
        if (vector.empty()) {
            out += indent + "<array/>\n";
            return;
        }
        out += indent + "<array>\n";
        for (const auto& item : vector) writeValue(out, item, depth + 1);
        out += indent + "</array>\n";
        return;
    }
    case Value::Type::MAP: {
        const auto& map = value.asValueMap();
        std::vector<const std::string*> keys;
        for (const auto& [key, item] : map) {
            // A key with a null value is left out too; written alone it would be a key without a
            // value, which parseDict() refuses.
            if (!item.isNull()) keys.push_back(&key);
        }
        if (keys.empty()) {
            out += indent + "<dict/>\n";
            return;
        }
        // Sorting makes the same content give the same text, whatever order the map iterates in.
        // Only pointers are moved, so no key is copied.
        std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
        out += indent + "<dict>\n";
        for (const std::string* key : keys) {
            if (needsBase64(*key)) {
                out += indent + "\t<key encoding=\"base64\">" + toBase64(*key) + "</key>\n";
            } else {
                out += indent + "\t<key>";
                appendEscaped(out, *key);
                out += "</key>\n";
            }
            writeValue(out, map.at(*key), depth + 1);
        }
        out += indent + "</dict>\n";
        return;
    }
    }
}

} // namespace

std::optional<Value> parse(const std::string& xmlText) {
    tinyxml2::XMLDocument document;
    if (document.Parse(xmlText.data(), xmlText.size()) != tinyxml2::XML_SUCCESS) return std::nullopt;
    const XMLElement* root = document.RootElement();
    if (!root) return std::nullopt;
    if (std::string(root->Name()) != "plist") return parseElement(*root); // a bare value is fine too
    const XMLElement* content = nullptr;
    // Looks for the single value inside <plist>, passing over comments. Loose text or a second
    // element makes the document invalid.
    for (const XMLNode* child = root->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToText()) return std::nullopt;
        const XMLElement* element = child->ToElement();
        if (!element) continue;
        if (content) return std::nullopt; // one value per document
        content = element;
    }
    // An empty <plist/> is a null Value, not an error; it is what write() produces for a null
    // root.
    if (!content) return Value();
    return parseElement(*content);
}

// Writes the complete document. parse() gives back an equal tree apart from dropped nulls and
// number types: a float, for one, returns as a double.
std::string write(const Value& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    if (root.isNull()) return out + "<plist version=\"1.0\"/>\n";
    out += "<plist version=\"1.0\">\n";
    writeValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

} // namespace engine::plist
