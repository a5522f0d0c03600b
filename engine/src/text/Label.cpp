/*
 * Breaks text into lines and draws it with either a bitmap font or a TrueType font; a non-null
 * bmfont_ selects the bitmap path. Setters that change measurements call relayout, which rebuilds
 * the lines and the content size, while those that change only looks set renderedDirty_. Bitmap
 * glyphs are turned into triangles on every draw. TrueType lines are painted by rasterizeTrueType
 * into one texture, which is reused until the flag is set or the frame scale changes. Layout works
 * in points, painting in pixels.
 */
#include "engine/Label.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "text/BMFont.h"
#include "text/TrueType.h"
#include "text/Utf8.h"

namespace engine {

// The result of relayout, read by the drawing code. Widths are stored so that alignment needs no
// new measuring.
struct Label::Layout {
    struct Line {
        std::u32string chars;
        float width = 0;  // points
    };
    std::vector<Line> lines;
    std::u32string decoded;  // the text as characters, storage kept from one layout to the next
};

namespace {

float contentScale() { return Director::getInstance()->getContentScaleFactor(); }

// An absolute path is kept even when the lookup finds nothing; any other unknown name gives an
// empty string.
std::string fullPathOf(const std::string& file) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty() && !file.empty() && file.front() == '/') full = file;
    return full;
}

// Greedy word wrap: words stay whole unless one alone is wider than the line.
std::vector<std::u32string> wrapText(const std::u32string& text, float maxWidth,
                                     const std::function<float(const std::u32string&)>& measure) {
    // Each newline ends a paragraph, so "ab\n" gives "ab" and an empty line. Empty text would give
    // one empty line, which is why both layouts handle it before calling this.
    std::vector<std::u32string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(U'\n', start);
        std::u32string paragraph = text.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
        // Without a positive width only newlines break the text.
        if (maxWidth <= 0) {
            lines.push_back(paragraph);
        } else {
            std::u32string current;
            size_t i = 0;
            // The <= lets an empty last word through, so a space at the end of the paragraph is
            // kept when it fits.
            while (i <= paragraph.size()) {
                size_t space = paragraph.find(U' ', i);
                std::u32string word = paragraph.substr(i, space == std::u32string::npos ? std::u32string::npos : space - i);
                std::u32string candidate = current.empty() ? word : current + U' ' + word;
                if (measure(candidate) <= maxWidth || (current.empty() && word.empty())) {
                    current = candidate;
                } else {
                    // The space at the break goes to neither line. With characters 10 wide and a
                    // limit of 50, "hello big" measures 90, so "hello" is stored and "big" starts
                    // the next line.
                    if (!current.empty()) lines.push_back(current);
                    current = word;
                    // A word wider than the line is cut where it no longer fits.
                    while (current.size() > 1 && measure(current) > maxWidth) {
                        // At least one character is taken per cut, so the loop always advances
                        // even if that character is too wide. With characters 10 wide and a limit
                        // of 30, "abcdefgh" gives "abc" and "def", and "gh" stays in current for
                        // the next word to join.
                        size_t fit = 1;
                        while (fit + 1 < current.size() && measure(current.substr(0, fit + 1)) <= maxWidth) ++fit;
                        lines.push_back(current.substr(0, fit));
                        current = current.substr(fit);
                    }
                }
                if (space == std::u32string::npos) break;
                i = space + 1;
            }
            lines.push_back(current);
        }
        if (end == std::u32string::npos) break;
        start = end + 1;
    }
    return lines;
}

} // namespace

Label::Label() : layout_(std::make_unique<Layout>()) {}
// Defined here because deleting layout_ needs the complete Layout type.
Label::~Label() = default;

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                               float maxLineWidth) {
    return createWith<Label>([&](Label& label) { return label.initWithBMFont(fntFile, text, hAlignment, maxLineWidth); });
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                            TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return createWith<Label>([&](Label& label) { return label.initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment); });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    std::string font = fullPathOf(fontName);
    // A name that resolves to no file, such as a family name, falls back to the system font.
    if (font.empty()) font = text::systemFontPath();
    return createWithTTF(text, font, fontSize, dimensions, hAlignment, vAlignment);
}

// Tests the description and the presence of its pages without loading textures or touching the
// font cache. why may be null and is written only on failure.
bool Label::isBMFontFileUsable(const std::string& fntFile, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(fntFile);
    if (full.empty()) return fail("missing");
    auto text = files->getStringFromFile(full);
    if (!text) return fail("cannot be read");
    text::BMFontData font;
    if (!text::parseBMFont(*text, font)) return fail("is not a bitmap font");
    if (font.pageFiles.empty()) return fail("names no page");
    std::string directory = full.substr(0, full.find_last_of('/') + 1);
    for (const std::string& page : font.pageFiles) {
        if (page.empty() || !files->isFileExist(directory + page)) return fail("its page " + page + " is missing");
    }
    return true;
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                           float maxLineWidth) {
    if (!init()) return false;
    // Must be set before relayout, which chooses the bitmap path by this pointer.
    bmfont_ = text::loadBMFont(fntFile);
    if (!bmfont_) {
        warnOnce(fntFile, "labels", "cannot load the bitmap font %s", fntFile.c_str());
        return false;
    }
    // The fields are assigned directly rather than through the setters, so the text is laid out
    // once.
    text_ = text;
    hAlignment_ = hAlignment;
    maxLineWidth_ = maxLineWidth;
    relayout();
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                        TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!init()) return false;
    fontPath_ = fullPathOf(fontFile);
    fontSize_ = fontSize;
    // Opened here only to reject an unusable font early. The handle is not kept: later code asks
    // openFont again by path and whole size, so 17.6 is opened as 18.
    if (!text::openFont(fontPath_, int(std::lround(fontSize_)))) {
        warnOnce(fontFile, "labels", "cannot open the font %s", fontFile.c_str());
        return false;
    }
    text_ = text;
    dimensions_ = dimensions;
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

// Counts decoded characters, not bytes, and includes newlines: "é" counts as 1 although UTF-8
// stores it in two bytes.
int Label::getStringLength() const { return int(text::decodeUtf8(text_).size()); }

void Label::setTTFFontSize(float points) {
    if (bmfont_ || points <= 0 || points == fontSize_) return;
    // The new size is tried before fontSize_ changes, so a failure leaves the label as it was.
    if (!text::openFont(fontPath_, int(std::lround(points)))) return;
    fontSize_ = points;
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    // The colour is painted into the TrueType texture but does not affect widths, so a repaint is
    // enough. drawBMFont does not read textColor_.
    renderedDirty_ = true;
}

void Label::enableOutline(const Color4B& color, int width) {
    outlineColor_ = color;
    outlineWidth_ = std::max(0, width);
    // The outline takes room from the wrapping width and adds to the content size, so the lines
    // must be rebuilt.
    relayout();
}

void Label::setAdditionalKerning(float points) {
    letterSpacing_ = points;
    relayout();
}

void Label::setDimensions(float width, float height) {
    // Zero on an axis means that the label's size there follows the text.
    dimensions_ = Size(std::max(0.0f, width), std::max(0.0f, height));
    relayout();
}

void Label::setMaxLineWidth(float points) {
    // Read only by layoutBMFont, and only while dimensions_.width is 0.
    maxLineWidth_ = std::max(0.0f, points);
    relayout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlignment_ = h;
    vAlignment_ = v;
    // Alignment moves lines inside the box without changing them. Bitmap drawing reads it on each
    // draw, while a TrueType texture must be painted again.
    renderedDirty_ = true;
}

float Label::getLineHeight() const {
    if (bmfont_) return float(bmfont_->lineHeight) / contentScale();
    TTF_Font* font = text::openFont(fontPath_, int(std::lround(fontSize_)));
    return font ? float(TTF_FontLineSkip(font)) : 0;
}

// Anything that alters the text, its font or its wrapping has to come through here, or the lines,
// the line count and the content size stop agreeing.
void Label::relayout() {
    renderedDirty_ = true;
    if (bmfont_) {
        layoutBMFont();
    } else {
        // layoutTrueType only appends, so the old lines go first. layoutBMFont clears its own,
        // because it may reuse the first line's storage.
        layout_->lines.clear();
        if (!fontPath_.empty()) layoutTrueType();
    }
    lineCount_ = int(layout_->lines.size());
}

void Label::layoutBMFont() {
    const auto& font = *bmfont_;
    // Converts font pixels to points: at a content scale of 2, a line height of 48 becomes 24.
    const float k = 1.0f / contentScale();
    // Must advance exactly as the pen in drawBMFont does, or centred and right-aligned lines
    // shift. Advances of 20 and 18 with kerning -2, k 0.5 and spacing 1 give 10 + 0 + 9 = 19.
    auto measure = [&](const std::u32string& line) {
        float width = 0;
        char32_t previous = 0;
        for (char32_t c : line) {
            const text::BMGlyph* glyph = font.glyph(c);
            // A character the font lacks takes no room, and its neighbours are kerned as if they
            // touched.
            if (!glyph) continue;
            if (previous) width += float(font.kerningAmount(previous, c)) * k + letterSpacing_;
            width += float(glyph->xadvance) * k;
            previous = c;
        }
        return width;
    };
    float wrapWidth = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    auto& lines = layout_->lines;
    std::u32string& chars = layout_->decoded;
    text::decodeUtf8(text_, chars);
    float widest = 0;
    if (chars.empty()) {
        lines.clear();
    } else if (wrapWidth <= 0 && chars.find(U'\n') == std::u32string::npos) {
        // One line, not wrapped (counters, clocks): its storage is reused, so a label whose
        // number changes every second allocates nothing.
        lines.resize(1);
        lines[0].chars.assign(chars);
        lines[0].width = widest = measure(chars);
    } else {
        lines.clear();
        for (auto& line : wrapText(chars, wrapWidth, measure)) {
            // Measured before the line is moved into the layout, since the move may leave it
            // empty.
            float width = measure(line);
            widest = std::max(widest, width);
            layout_->lines.push_back({std::move(line), width});
        }
    }
    float height = float(layout_->lines.size()) * float(font.lineHeight) * k;
    setContentSize(Size(dimensions_.width > 0 ? dimensions_.width : widest,
                        dimensions_.height > 0 ? dimensions_.height : height));
}

void Label::layoutTrueType() {
    // Uses the nominal size, not the frame scale, so line breaks and content size stay the same
    // when the window is resized.
    TTF_Font* font = text::openFont(fontPath_, int(std::lround(fontSize_)));
    if (!font) {
        // relayout has already cleared the lines, so the label keeps its fixed size but draws
        // nothing.
        setContentSize(dimensions_);
        return;
    }
    auto measure = [&](const std::u32string& line) {
        int w = 0, h = 0;
        text::measure(font, text::encodeUtf8(line), w, h);
        // Spacing goes between characters only: five characters with spacing 2 add 8.
        return float(w) + (line.size() > 1 ? letterSpacing_ * float(line.size() - 1) : 0.0f);
    };
    std::u32string chars = text::decodeUtf8(text_);
    float widest = 0;
    if (!chars.empty()) {
        // The outline needs room on both sides: a width of 200 with an outline of 3 wraps at 194.
        // An unset width passes 0, which turns wrapping off.
        for (auto& line : wrapText(chars, dimensions_.width > 0 ? dimensions_.width - 2.0f * float(outlineWidth_) : 0, measure)) {
            float width = measure(line);
            widest = std::max(widest, width);
            layout_->lines.push_back({std::move(line), width});
        }
    }
    float outline2 = 2.0f * float(outlineWidth_);
    float width = layout_->lines.empty() ? 0 : widest + outline2;
    // Only one line counts with its full height, the others with the line skip. Height 20, skip
    // 24, three lines and an outline of 2 give 20 + 48 + 4 = 72.
    float height = layout_->lines.empty()
                       ? 0
                       : float(TTF_FontHeight(font)) + float(layout_->lines.size() - 1) * float(TTF_FontLineSkip(font)) + outline2;
    setContentSize(Size(dimensions_.width > 0 ? dimensions_.width : width, dimensions_.height > 0 ? dimensions_.height : height));
}

void Label::draw(Renderer& renderer, const AffineTransform& transform) {
    if (layout_->lines.empty() || renderer.isNull()) return;
    if (bmfont_) {
        drawBMFont(renderer, transform);
    } else {
        drawTrueType(renderer, transform);
    }
}

// Places glyphs in the label's space with y pointing up, then collects them by page so that each
// page in use costs one draw call.
void Label::drawBMFont(Renderer& renderer, const AffineTransform& transform) {
    const auto& font = *bmfont_;
    const float k = 1.0f / contentScale();
    const Size box = getContentSize();
    const float lineHeight = float(font.lineHeight) * k;
    const float blockHeight = lineHeight * float(layout_->lines.size());
    // top is the upper edge of the text block. In a box 100 high, a block of 60 starts at 100 for
    // top, 80 for centre (20 free above and below) and 60 for bottom alignment.
    float top = box.height;
    if (vAlignment_ == TextVAlignment::CENTER) top = (box.height + blockHeight) / 2;
    if (vAlignment_ == TextVAlignment::BOTTOM) top = blockHeight;

    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    std::vector<std::vector<Vertex>> vertices(font.pages.size());
    std::vector<std::vector<int>> indices(font.pages.size());
    for (size_t lineIndex = 0; lineIndex < layout_->lines.size(); ++lineIndex) {
        const auto& line = layout_->lines[lineIndex];
        float pen = 0;
        if (hAlignment_ == TextHAlignment::CENTER) pen = (box.width - line.width) / 2;
        if (hAlignment_ == TextHAlignment::RIGHT) pen = box.width - line.width;
        float lineTop = top - float(lineIndex) * lineHeight;
        char32_t previous = 0;
        for (char32_t c : line.chars) {
            const text::BMGlyph* glyph = font.glyph(c);
            if (!glyph) continue;
            if (previous) pen += float(font.kerningAmount(previous, c)) * k + letterSpacing_;
            previous = c;
            size_t page = size_t(glyph->page);
            // An empty glyph such as a space still moves the pen below. A negative page number
            // becomes a huge size_t and fails this test like any other unknown page.
            if (glyph->width > 0 && glyph->height > 0 && page < font.pages.size()) {
                const Texture2D* texture = font.pages[page].get();
                float left = pen + float(glyph->xoffset) * k, right = left + float(glyph->width) * k;
                // yoffset counts down from the line's top, so it is subtracted: lineTop 80,
                // yoffset 6, height 20 and k 0.5 give upper 77 and lower 67.
                float upper = lineTop - float(glyph->yoffset) * k, lower = upper - float(glyph->height) * k;
                float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
                float u0 = float(glyph->x) / tw, u1 = float(glyph->x + glyph->width) / tw;
                // v grows down the page, so v0 belongs to the upper edge and v1 to the lower one.
                float v0 = float(glyph->y) / th, v1 = float(glyph->y + glyph->height) / th;
                auto& out = vertices[page];
                // Taken before the four corners are added, so the indices point at this glyph: the
                // second quad on a page uses 4, 5, 6 and 6, 5, 7.
                int base = int(out.size());
                out.push_back({transform.apply({left, lower}), color, {u0, v1}});
                out.push_back({transform.apply({right, lower}), color, {u1, v1}});
                out.push_back({transform.apply({left, upper}), color, {u0, v0}});
                out.push_back({transform.apply({right, upper}), color, {u1, v0}});
                for (int i : {0, 1, 2, 2, 1, 3}) indices[page].push_back(base + i);
            }
            pen += float(glyph->xadvance) * k;
        }
    }
    for (size_t page = 0; page < font.pages.size(); ++page) {
        if (indices[page].empty()) continue;
        renderer.drawTriangles(font.pages[page].get(), vertices[page].data(), vertices[page].size(), indices[page].data(),
                               indices[page].size(), blend_);
    }
}

void Label::rasterizeTrueType() {
    renderedDirty_ = false;
    // Glyphs are drawn at the window's resolution, so unscaled text lands pixel for pixel.
    const float scale = std::max(0.25f, Director::getInstance()->getFrameScale());
    const Size box = getContentSize();
    // metrics repeats the nominal size used by the layout and gives positions in points; fill and
    // outline are opened at the painted size. A 24 point font at scale 1.5 is painted at 36.
    TTF_Font* metrics = text::openFont(fontPath_, int(std::lround(fontSize_)));
    TTF_Font* fill = text::openFont(fontPath_, std::max(1, int(std::lround(fontSize_ * scale))));
    // A requested outline never rounds away: width 1 at scale 0.25 still gets one pixel.
    int outlinePixels = outlineWidth_ > 0 ? std::max(1, int(std::lround(float(outlineWidth_) * scale))) : 0;
    TTF_Font* outline = outlinePixels ? text::openFont(fontPath_, std::max(1, int(std::lround(fontSize_ * scale))), outlinePixels) : nullptr;
    if (!metrics || !fill || box.width <= 0 || box.height <= 0) {
        rendered_ = nullptr;
        return;
    }
    // Hinting makes small sizes a little wider than the metrics say: lines that come out wider
    // than the box get room beside it (on the side the alignment leaves open) instead of being cut.
    auto rasterWidth = [&](const std::u32string& chars) {
        int w = 0, h = 0;
        text::measure(fill, text::encodeUtf8(chars), w, h);
        return float(w) + letterSpacing_ * scale * float(chars.size() > 1 ? chars.size() - 1 : 0) + 2.0f * float(outlinePixels);
    };
    float overflow = 0;
    for (const auto& line : layout_->lines) overflow = std::max(overflow, rasterWidth(line.chars) - box.width * scale);
    float padLeft = 0, padRight = 0;
    if (overflow > 0) {
        if (hAlignment_ == TextHAlignment::LEFT) padRight = overflow;
        else if (hAlignment_ == TextHAlignment::RIGHT) padLeft = overflow;
        else padLeft = padRight = overflow / 2;
    }
    const float rasterBlock = float(TTF_FontHeight(fill)) + float(layout_->lines.size() - 1) * float(TTF_FontLineSkip(fill)) +
                              2.0f * float(outlinePixels);
    // A block taller than the box gets the extra rows below it.
    const float padBottom = std::max(0.0f, rasterBlock - box.height * scale);
    int canvasWidth = int(std::ceil(box.width * scale + padLeft + padRight));
    int canvasHeight = int(std::ceil(box.height * scale + padBottom));

    const float outline2 = 2.0f * float(outlineWidth_);
    const float lineSkip = float(TTF_FontLineSkip(metrics));
    // Same formula as in layoutTrueType, so a box sized to its text starts at box.height whatever
    // the vertical alignment.
    const float blockHeight = float(TTF_FontHeight(metrics)) + float(layout_->lines.size() - 1) * lineSkip + outline2;
    float top = box.height;
    if (vAlignment_ == TextVAlignment::CENTER) top = (box.height + blockHeight) / 2;
    if (vAlignment_ == TextVAlignment::BOTTOM) top = blockHeight;

    text::Canvas canvas(canvasWidth, canvasHeight);
    // Outlines of every line first, so no outline covers a neighbour's fill.
    for (int pass = outline ? 0 : 1; pass < 2; ++pass) {
        TTF_Font* font = pass == 0 ? outline : fill;
        const Color4B& color = pass == 0 ? outlineColor_ : textColor_;
        // The fill starts further right and down than the outline by its thickness, which leaves
        // the outline visible on the left and top too.
        int inset = pass == 0 ? 0 : outlinePixels;
        for (size_t i = 0; i < layout_->lines.size(); ++i) {
            const auto& line = layout_->lines[i];
            float boxWidth = line.width + outline2;
            float left = 0;
            if (hAlignment_ == TextHAlignment::CENTER) left = (box.width - boxWidth) / 2;
            if (hAlignment_ == TextHAlignment::RIGHT) left = box.width - boxWidth;
            float rasterLeft = left * scale + padLeft;
            // Keep a line that came out wider than measured inside the canvas.
            rasterLeft = std::clamp(rasterLeft, 0.0f, std::max(0.0f, float(canvasWidth) - rasterWidth(line.chars)));
            int x = int(std::lround(rasterLeft)) + inset;
            int y = int(std::lround((box.height - (top - float(i) * lineSkip)) * scale)) + inset;
            if (letterSpacing_ == 0) {
                text::drawLine(canvas, font, text::encodeUtf8(line.chars), color, x, y);
                continue;
            }
            for (size_t g = 0; g < line.chars.size(); ++g) {
                int prefixWidth = 0, h = 0;
                // Measured with fill in both passes, so a glyph and its outline get the same
                // position. The spacing is added per preceding glyph: 2 points at scale 1.5 shift
                // glyph 3 by 9 pixels.
                text::measure(fill, text::encodeUtf8(line.chars.substr(0, g)), prefixWidth, h);
                int gx = x + prefixWidth + int(std::lround(letterSpacing_ * scale * float(g)));
                text::drawGlyph(canvas, font, line.chars[g], color, gx, y);
            }
        }
    }
    // A canvas of unchanged size refills the existing texture; any other size needs a new one.
    if (rendered_ && rendered_->getPixelsWide() == canvasWidth && rendered_->getPixelsHigh() == canvasHeight) {
        rendered_->setPixels(std::move(canvas.pixels), canvasWidth, canvasHeight);
    } else {
        rendered_ = Texture2D::createWithPixels(std::move(canvas.pixels), canvasWidth, canvasHeight);
    }
    // drawTrueType compares this with the current scale to notice that the window's scale has
    // changed.
    renderedScale_ = scale;
    // Where the canvas lies in the label's space (points): the box, widened by the padding.
    renderedRect_ = Rect(-padLeft / scale, -padBottom / scale, float(canvasWidth) / scale, float(canvasHeight) / scale);
}

void Label::drawTrueType(Renderer& renderer, const AffineTransform& transform) {
    // The lower limit must match the one in rasterizeTrueType; otherwise a frame scale below 0.25
    // would never compare equal and every draw would repaint.
    if (renderedDirty_ || renderedScale_ != std::max(0.25f, Director::getInstance()->getFrameScale())) rasterizeTrueType();
    if (!rendered_) return;
    const Rect& r = renderedRect_;
    // The node's own colour and opacity go into the vertices, so fading a label needs no repaint.
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    // The texture's first row is the top of the text, so v is 1 at the lower edge and 0 at the
    // upper one.
    Vertex quad[4] = {{transform.apply({r.getMinX(), r.getMinY()}), color, {0, 1}},
                      {transform.apply({r.getMaxX(), r.getMinY()}), color, {1, 1}},
                      {transform.apply({r.getMinX(), r.getMaxY()}), color, {0, 0}},
                      {transform.apply({r.getMaxX(), r.getMaxY()}), color, {1, 0}}};
    renderer.drawQuad(rendered_.get(), quad, blend_);
}

// Paints a pending TrueType change without waiting for a draw. The label keeps ownership, and a
// later repaint may replace the texture, so callers should not hold on to the bare pointer.
Texture2D* Label::getRenderedTexture() {
    if (!bmfont_ && (renderedDirty_ || !rendered_) && !layout_->lines.empty()) rasterizeTrueType();
    return rendered_.get();
}

} // namespace engine
