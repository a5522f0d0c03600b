#pragma once
// TrueType fonts through SDL2_ttf: opened once per file, pixel size and outline, measured and
// drawn into RGBA buffers. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Types.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::text {

// The font of a full path at `pixelSize` with an outline of `outline` pixels; null when the
// file cannot be opened. Fonts stay open for the process.
TTF_Font* openFont(const std::string& fullPath, int pixelSize, int outline = 0);

// Width and height of one line of UTF-8 text in the font's pixels (TTF_SizeUTF8).
bool measure(TTF_Font* font, const std::string& utf8, int& width, int& height);

// An RGBA canvas, top row first, that text is composed on (source-over, straight alpha).
struct Canvas {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}
};

// Draws one line with its top-left at (x, y) pixels of the canvas.
void drawLine(Canvas& canvas, TTF_Font* font, const std::string& utf8, const Color4B& color, int x, int y);
// Draws one character with its box's top-left at (x, y).
void drawGlyph(Canvas& canvas, TTF_Font* font, char32_t glyph, const Color4B& color, int x, int y);

// The system's sans-serif bold, for labels that name no font file; empty when absent.
std::string systemFontPath();

} // namespace engine::text
