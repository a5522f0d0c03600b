#pragma once
// AngelCode bitmap fonts in the text format: glyph metrics, kerning pairs and page textures.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture2D.h"

namespace engine::text {

struct BMGlyph {
    int x = 0, y = 0, width = 0, height = 0;  // in the page, pixels
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
};

struct BMFontData {
    std::string path;
    int size = 0, lineHeight = 0, base = 0, scaleW = 0, scaleH = 0;
    std::vector<std::string> pageFiles;       // by page id, as written in the file
    std::vector<RefPtr<Texture2D>> pages;     // by page id
    std::unordered_map<char32_t, BMGlyph> glyphs;
    std::unordered_map<uint64_t, int> kerning;  // (first << 32 | second) → amount in pixels

    const BMGlyph* glyph(char32_t c) const {
        auto it = glyphs.find(c);
        return it == glyphs.end() ? nullptr : &it->second;
    }
    int kerningAmount(char32_t first, char32_t second) const {
        auto it = kerning.find(uint64_t(first) << 32 | second);
        return it == kerning.end() ? 0 : it->second;
    }
};

// Parses the text of a .fnt; false when it has no common line or no glyphs.
bool parseBMFont(const std::string& fntText, BMFontData& font);
// Loads a .fnt (resource name or full path) with its pages, once; null when anything is missing.
std::shared_ptr<const BMFontData> loadBMFont(const std::string& fntFile);
// Forgets the loaded fonts (labels keep the fonts they use); the next load reads the file again.
void purgeBMFontCache();

} // namespace engine::text
