/*
 * Opens fonts on demand, keeps them in one process-wide cache, and composes rendered text into
 * RGBA canvases. A caller gets a font from openFont, can size its canvas with measure, then passes
 * both to drawLine or drawGlyph. Those two have SDL_ttf render a surface and hand it to blit,
 * which clips, blends and frees it. The cache owns the fonts, so callers must not close them.
 */
#include "text/TrueType.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <tuple>

namespace engine::text {

namespace {

struct FontCache {
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts;
    ~FontCache() {
        // Fonts close before TTF_Quit, since closing one needs the library still running.
        for (auto& [key, font] : fonts) TTF_CloseFont(font);
        if (TTF_WasInit()) TTF_Quit();
    }
};

FontCache& fontCache() {
    static FontCache cache;
    return cache;
}

void blit(Canvas& canvas, SDL_Surface* rendered, int x, int y) {
    if (!rendered) return;
    // Conversion fixes the byte order at R, G, B, A, so the loops can index channels directly.
    // blit owns `rendered` and frees it whether or not this succeeds.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return;
    SDL_LockSurface(rgba);
    for (int row = 0; row < rgba->h; ++row) {
        int cy = y + row;
        if (cy < 0 || cy >= canvas.height) continue;
        const uint8_t* src = static_cast<const uint8_t*>(rgba->pixels) + size_t(row) * size_t(rgba->pitch);
        for (int col = 0; col < rgba->w; ++col) {
            int cx = x + col;
            if (cx < 0 || cx >= canvas.width) continue;
            const uint8_t* s = src + size_t(col) * 4;
            uint8_t* d = canvas.pixels.data() + (size_t(cy) * size_t(canvas.width) + size_t(cx)) * 4;
            unsigned sa = s[3];
            if (sa == 0) continue;
            // Source over destination with straight alpha.
            unsigned da = d[3] * (255 - sa) / 255;
            // Source alpha 128 over an opaque pixel gives da = 127 and outA = 255. Skipping sa ==
            // 0 above keeps this divisor from being zero.
            unsigned outA = sa + da;
            for (int k = 0; k < 3; ++k) d[k] = uint8_t((s[k] * sa + d[k] * da) / outA);
            d[3] = uint8_t(outA);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
}

} // namespace

TTF_Font* openFont(const std::string& fullPath, int pixelSize, int outline) {
    if (fullPath.empty() || pixelSize <= 0) return nullptr;
    auto& cache = fontCache();
    // The outline is part of the key because it is set on the font itself, so sharing one font
    // would change it for its other users.
    auto key = std::make_tuple(fullPath, pixelSize, outline);
    if (auto it = cache.fonts.find(key); it != cache.fonts.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    TTF_Font* font = TTF_OpenFont(fullPath.c_str(), pixelSize);
    // A failed open is not cached, so the next call tries the file again.
    if (!font) return nullptr;
    if (outline > 0) TTF_SetFontOutline(font, outline);
    cache.fonts[key] = font;
    return font;
}

bool measure(TTF_Font* font, const std::string& utf8, int& width, int& height) {
    width = height = 0;
    if (!font) return false;
    if (utf8.empty()) {
        // Empty text has no width but still takes a line's height.
        height = TTF_FontHeight(font);
        return true;
    }
    return TTF_SizeUTF8(font, utf8.c_str(), &width, &height) == 0;
}

void drawLine(Canvas& canvas, TTF_Font* font, const std::string& utf8, const Color4B& color, int x, int y) {
    if (!font || utf8.empty()) return;
    SDL_Color c{color.r, color.g, color.b, color.a};
    blit(canvas, TTF_RenderUTF8_Blended(font, utf8.c_str(), c), x, y);
}

void drawGlyph(Canvas& canvas, TTF_Font* font, char32_t glyph, const Color4B& color, int x, int y) {
    if (!font) return;
    SDL_Color c{color.r, color.g, color.b, color.a};
    blit(canvas, TTF_RenderGlyph32_Blended(font, Uint32(glyph), c), x, y);
}

std::string systemFontPath() {
    static const char* const candidates[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    for (const char* path : candidates) {
        // Opening the file is the test that it exists; the first path that opens wins.
        if (SDL_RWops* file = SDL_RWFromFile(path, "rb")) {
            SDL_RWclose(file);
            return path;
        }
    }
    return {};
}

} // namespace engine::text
