/*
 * Converts text between UTF-8 and UTF-16, putting U+FFFD in place of malformed input, so neither
 * direction reports failure. Both go through a 32-bit code point: utf8ToUtf16() decodes bytes and
 * splits large values into surrogate pairs, while utf16ToUtf8() joins pairs and hands each code
 * point to appendUtf8().
 */
#include "engine/JniText.h"

namespace engine::jni {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to U+10FFFF that is not a surrogate, which utf16ToUtf8() ensures. U+20AC
// takes three bytes: E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
} // namespace

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input, as no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        size_t length;
        char32_t c;
        char32_t minimum;
        // `minimum` is the smallest value that needs this length: C0 80 decodes to 0, below 0x80,
        // and is refused as overlong.
        if (byte < 0x80) { length = 1; c = byte; minimum = 0; }
        else if ((byte & 0xE0) == 0xC0) { length = 2; c = byte & 0x1F; minimum = 0x80; }
        else if ((byte & 0xF0) == 0xE0) { length = 3; c = byte & 0x0F; minimum = 0x800; }
        else if ((byte & 0xF8) == 0xF0) { length = 4; c = byte & 0x07; minimum = 0x10000; }
        else { out += static_cast<char16_t>(kReplacement); ++i; continue; }

        size_t read = 1;
        while (read < length && i + read < text.size() &&
               (static_cast<unsigned char>(text[i + read]) & 0xC0) == 0x80) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + read]) & 0x3F);
            ++read;
        }
        // Skips just the bytes consumed, so the byte that broke a sequence is read again as a new
        // start: E2 82 41 gives U+FFFD, then 'A'.
        i += read;
        // Truncated sequences, overlong forms, surrogates and values past U+10FFFF are not text.
        if (read < length || c < minimum || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            out += static_cast<char16_t>(kReplacement);
        } else if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;  // a lone surrogate
        }
        appendUtf8(out, c);
    }
    return out;
}

} // namespace engine::jni
