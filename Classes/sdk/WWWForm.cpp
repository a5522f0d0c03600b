/*
 * Builds the form text: each add method ends in addField, which encodes the name and value and
 * joins them to what is there.
 */
#include "sdk/WWWForm.h"

namespace VemloxSDK {

namespace {
bool passesUnchanged(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}
}  // namespace

std::string toLowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string WWWForm::encode(const std::string& component) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(component.size());
    for (char c : component) {
        // Plain char may be signed, and a negative value shifted right would index outside kHex.
        // As unsigned, the UTF-8 bytes C3 A9 become "%C3%A9".
        auto byte = static_cast<unsigned char>(c);
        if (passesUnchanged(byte)) {
            out += c;
        } else if (byte == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

void WWWForm::addField(const std::string& name, const std::string& value) {
    if (fieldCount > 0) text += '&';
    text += encode(name);
    text += '=';
    text += encode(value);
    ++fieldCount;
}

void WWWForm::addFieldLowerCase(const std::string& name, const std::string& value) {
    // Lower-casing comes before encoding, so the hex digits of the escapes stay upper-case.
    addField(name, toLowerAscii(value));
}

void WWWForm::addFieldIfValid(const std::string& name, const std::string& value) {
    if (!value.empty()) addField(name, value);
}

}  // namespace VemloxSDK
