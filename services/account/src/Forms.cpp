/*
 * Splits a form body at '&' and '=', decodes each part and checks it before storing it as a field.
 * Splitting comes before decoding, so an encoded "%26" or "%3D" stays part of a value. The first
 * problem ends the parse with a message and no form.
 */
#include "Forms.h"

namespace bq::account {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes the bytes from `begin` up to but not including `end`. On failure `out` holds a partial
// result that must not be used.
bool decode(const std::string& body, size_t begin, size_t end, std::string& out) {
    out.clear();
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
        char c = body[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie before `end`; otherwise "a=%4&1=b" would take its second digit
            // from beyond the '&'.
            if (i + 2 >= end) return false;
            int high = hexValue(body[i + 1]);
            int low = hexValue(body[i + 2]);
            if (high < 0 || low < 0) return false;
            // "%C3" gives 12 * 16 + 3 = 195.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

} // namespace

bool isUtf8(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t size = text.size();
    for (size_t i = 0; i < size;) {
        unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        // The smallest code point that needs this length; anything below it is an overlong form.
        // C0 AF yields 0x2F, under 0x80, and is refused.
        unsigned minimum = 0;
        unsigned point = 0;
        if ((lead & 0xe0) == 0xc0) {
            length = 2, minimum = 0x80, point = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3, minimum = 0x800, point = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4, minimum = 0x10000, point = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > size) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xc0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts with 3, then 3 * 64 + 41 = 233,
            // which is U+00E9.
            point = (point << 6) | (bytes[i + k] & 0x3f);
        }
        if (point < minimum || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return false;
        i += length;
    }
    return true;
}

std::optional<Form> Form::parse(const std::string& body, std::string& error) {
    Form form;
    size_t position = 0;
    while (position < body.size()) {
        size_t end = body.find('&', position);
        if (end == std::string::npos) end = body.size();
        if (end > position) { // "a&&b" and a trailing '&' carry no field
            // Tested before adding, so 64 fields pass and the 65th is refused.
            if (form.fields_.size() == kMaxFields) {
                error = "the form has more than " + std::to_string(kMaxFields) + " fields";
                return std::nullopt;
            }
            size_t equals = body.find('=', position);
            // The '=' found may belong to a later field: in "a&b=1" the first one lies past the
            // end of "a", which then gets an empty value. In "a=b=c" the value is "b=c".
            size_t nameEnd = (equals == std::string::npos || equals > end) ? end : equals;
            std::string name, value;
            if (!decode(body, position, nameEnd, name) ||
                (nameEnd < end && !decode(body, nameEnd + 1, end, value))) {
                error = "the form has a broken percent-encoding";
                return std::nullopt;
            }
            if (!isUtf8(name) || !isUtf8(value)) {
                error = "the form is not UTF-8 text";
                return std::nullopt;
            }
            // NUL is valid UTF-8, so the test above lets "%00" through.
            if (name.find('\0') != std::string::npos || value.find('\0') != std::string::npos) {
                error = "the form holds a NUL character";
                return std::nullopt;
            }
            if (name.empty()) {
                error = "the form has a field without a name";
                return std::nullopt;
            }
            // Names are compared after decoding, so "a=1&%61=2" counts as a repeat.
            if (form.find(name)) {
                error = "the form gives \"" + name + "\" twice";
                return std::nullopt;
            }
            form.fields_.emplace_back(std::move(name), std::move(value));
        }
        position = end + 1;
    }
    return form;
}

// The pointer leads into this form's storage and is valid only as long as the form is.
const std::string* Form::find(const std::string& name) const {
    for (const auto& field : fields_) {
        if (field.first == name) return &field.second;
    }
    return nullptr;
}

} // namespace bq::account
