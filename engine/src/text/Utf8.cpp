/*
 * Converts between UTF-8 bytes and code points, so that callers can count, drop or mask whole
 * characters instead of bytes. Decoding does not fail: a byte that starts no complete sequence
 * becomes U+FFFD, and encoding then writes that as three bytes, so malformed input does not come
 * back unchanged.
 */
#include "text/Utf8.h"

namespace engine::text {

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    decodeUtf8(text, out);
    return out;
}

void decodeUtf8(const std::string& text, std::u32string& out) {
    out.clear();
    // Each code point uses up at least one byte, so the byte count is enough room.
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra;
        char32_t code;
        if (c < 0x80) { extra = 0; code = c; }
        else if ((c >> 5) == 6) { extra = 1; code = c & 0x1F; }
        else if ((c >> 4) == 14) { extra = 2; code = c & 0x0F; }
        else if ((c >> 3) == 30) { extra = 3; code = c & 0x07; }
        else { out.push_back(0xFFFD); ++i; continue; }
        bool ok = i + extra < n;
        for (size_t k = 1; ok && k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) ok = false;
            else code = (code << 6) | (next & 0x3F);
        }
        // Only the lead byte is skipped, so decoding picks up again at the very next byte: E2 82
        // 41 gives U+FFFD, U+FFFD, 'A'.
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(code);
        i += extra + 1;
    }
}

std::string encodeUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace engine::text
