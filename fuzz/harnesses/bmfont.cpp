// Bitmap fonts (.fnt text): whatever parses lays out text: every page the file names is given a
// real picture, the font is loaded and labels of the input's text are laid out in it, with and
// without a line width to wrap at.
#include <algorithm>
#include <filesystem>

#include "FuzzSupport.h"
#include "engine/Label.h"
#include "engine/TextureCache.h"
#include "engine/Types.h"
#include "text/BMFont.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bq::fuzz::setUpHeadlessEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bq::fuzz::Input in(data, size);
    const std::string text = in.string(48);
    const float width = static_cast<float>(in.intIn(0, 600));
    const std::string fnt = in.rest();
    engine::text::BMFontData font;
    if (!engine::text::parseBMFont(fnt, font)) return 0;
    for (const auto& [code, glyph] : font.glyphs) font.kerningAmount(code, code);

    // Fonts load once per path and their pages stay in the texture cache: forget both.
    engine::text::purgeBMFontCache();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    std::string dir = bq::fuzz::freshDirectory("bmfont");
    for (const std::string& page : font.pageFiles) {
        // Plain names only; anything else stays missing (and the font then does not load).
        bool plain = !page.empty() && page.size() <= 40 && page[0] != '.' &&
                     std::all_of(page.begin(), page.end(), [](char c) { return c > ' ' && c < 127 && c != '/'; });
        std::error_code ignored;
        if (plain)
            std::filesystem::copy_file(std::string(BQ_FIXTURES_DIR) + "/demo/pixelfont.png", dir + page,
                                       std::filesystem::copy_options::overwrite_existing, ignored);
    }
    std::string path = dir + "font.fnt";
    bq::fuzz::writeFile(path, fnt);
    if (engine::Label* label = engine::Label::createWithBMFont(path, text)) {
        label->retain();
        label->getContentSize();
        label->setString(text + "\n" + text);
        label->getContentSize();
        label->release();
    }
    if (engine::Label* wrapped = engine::Label::createWithBMFont(path, text, engine::TextHAlignment::CENTER, width)) {
        wrapped->retain();
        wrapped->getContentSize();
        wrapped->release();
    }
    return 0;
}
