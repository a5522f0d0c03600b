/*
 * Reads bitmap font descriptions and keeps the loaded ones for reuse. loadBMFont resolves the name
 * and looks in the cache; on a miss parseBMFont fills a BMFontData line by line through readPairs,
 * and then the page textures are fetched. A bad number becomes 0 instead of failing the file, but
 * a missing common line, an absence of glyphs or a page without a texture makes the load return
 * null.
 */
#include "text/BMFont.h"

#include <algorithm>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/TextureCache.h"

namespace engine::text {

namespace {

// key=value pairs of one line; quoted values keep their spaces.
std::unordered_map<std::string, std::string> readPairs(const std::string& line, std::string& tag) {
    std::unordered_map<std::string, std::string> pairs;
    size_t i = 0, n = line.size();
    while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
    tag = line.substr(0, i);
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ') ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        if (i >= n || line[i] != '=') continue;
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line; i then passes n, which ends the loop.
            if (close == std::string::npos) close = n;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t valueStart = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        if (!key.empty()) pairs[key] = value;
    }
    return pairs;
}

int intOf(const std::unordered_map<std::string, std::string>& pairs, const char* key) {
    auto it = pairs.find(key);
    if (it == pairs.end()) return 0;
    // stoi throws on text that is not a number or does not fit an int; both count as 0, like a
    // missing key.
    try {
        return std::stoi(it->second);
    } catch (...) {
        return 0;
    }
}

// Glyph geometry is kept to ±kMaxMetric pixels, so the layout's sums of offsets and advances
// over a line can never overflow an int.
constexpr int kMaxMetric = 1 << 16;

// Sizes and page positions pass 0 as low, so width=-5 becomes 0 while xoffset=-5 stays -5.
int metricOf(const std::unordered_map<std::string, std::string>& pairs, const char* key, int low = -kMaxMetric) {
    return std::clamp(intOf(pairs, key), low, kMaxMetric);
}

} // namespace

// Fields are written as the lines come, so font may be partly filled when this returns false.
bool parseBMFont(const std::string& fntText, BMFontData& font) {
    std::istringstream lines(fntText);
    std::string line, tag;
    bool haveCommon = false;
    while (std::getline(lines, line)) {
        auto pairs = readPairs(line, tag);
        if (tag == "info") {
            font.size = intOf(pairs, "size");
        } else if (tag == "common") {
            haveCommon = true;
            font.lineHeight = metricOf(pairs, "lineHeight");
            font.base = metricOf(pairs, "base");
            font.scaleW = metricOf(pairs, "scaleW", 0);
            font.scaleH = metricOf(pairs, "scaleH", 0);
        } else if (tag == "page") {
            int id = intOf(pairs, "id");
            // The limit bounds the resize below: id=3 arriving first makes four entries, the first
            // three empty until their own lines come.
            if (id < 0 || id > 255) continue;
            if (font.pageFiles.size() <= size_t(id)) font.pageFiles.resize(size_t(id) + 1);
            font.pageFiles[size_t(id)] = pairs["file"];
        } else if (tag == "char") {
            BMGlyph glyph;
            glyph.x = metricOf(pairs, "x", 0);
            glyph.y = metricOf(pairs, "y", 0);
            glyph.width = metricOf(pairs, "width", 0);
            glyph.height = metricOf(pairs, "height", 0);
            glyph.xoffset = metricOf(pairs, "xoffset");
            glyph.yoffset = metricOf(pairs, "yoffset");
            glyph.xadvance = metricOf(pairs, "xadvance");
            glyph.page = intOf(pairs, "page");
            font.glyphs[char32_t(intOf(pairs, "id"))] = glyph;
        } else if (tag == "kerning") {
            // Going through uint32_t keeps a negative id from spreading its sign into the other
            // half of the key that kerningAmount looks up.
            auto first = uint64_t(uint32_t(intOf(pairs, "first")));
            auto second = uint64_t(uint32_t(intOf(pairs, "second")));
            font.kerning[first << 32 | second] = metricOf(pairs, "amount");
        }
    }
    return haveCommon && !font.glyphs.empty();
}

namespace {
std::unordered_map<std::string, std::shared_ptr<const BMFontData>>& loadedFonts() {
    static std::unordered_map<std::string, std::shared_ptr<const BMFontData>> cache;
    return cache;
}
} // namespace

void purgeBMFontCache() { loadedFonts().clear(); }

std::shared_ptr<const BMFontData> loadBMFont(const std::string& fntFile) {
    auto& cache = loadedFonts();
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(fntFile);
    if (full.empty() && !fntFile.empty() && fntFile.front() == '/') full = fntFile;
    if (full.empty()) return nullptr;
    if (auto it = cache.find(full); it != cache.end()) return it->second;

    auto text = files->getStringFromFile(full);
    if (!text) return nullptr;
    auto font = std::make_shared<BMFontData>();
    font->path = full;
    if (!parseBMFont(*text, *font)) return nullptr;
    // Page names are relative to the .fnt: fonts/a.fnt gives fonts/, and a path without a slash
    // gives an empty directory, as npos + 1 is 0.
    std::string directory = full.substr(0, full.find_last_of('/') + 1);
    for (const auto& pageFile : font->pageFiles) {
        Texture2D* page = pageFile.empty() ? nullptr : TextureCache::getInstance()->addImage(directory + pageFile);
        // A gap in the page ids leaves an empty name and fails the load, so pages keeps the
        // indices of pageFiles.
        if (!page) return nullptr;
        font->pages.emplace_back(page);
    }
    // Stored only once complete, so a failed load is tried afresh by the next call.
    cache[full] = font;
    return font;
}

} // namespace engine::text
