#pragma once
// Text: bitmap-font labels (AngelCode text .fnt with PNG pages) and TrueType labels (SDL2_ttf).
//
// Anchor (0.5, 0.5). The content size comes from the glyph metrics, so it is known on every
// backend, headless included: for bitmap fonts the sum of the advances (plus kerning pairs and
// letter spacing) by the lines times the font's line height, in points (font pixels divided by
// the content scale factor, like images); for TrueType fonts the text measured by SDL2_ttf at the
// font size in points, plus letter spacing and twice the outline width. With dimensions the box
// is the dimensions (a zero height grows with the lines) and text wraps at word boundaries to the
// width and is aligned inside it. TrueType text is drawn into a texture of its own the first time
// it is drawn on a drawing backend (never on the Null one).

#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Texture2D;

namespace text {
struct BMFontData;
} // namespace text

class Label : public Node {
public:
    Label();
    ~Label() override;

    // A bitmap-font label; `maxLineWidth` in points (0: no wrapping). Null when the .fnt or its
    // pages cannot be read.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, float maxLineWidth = 0);
    // Whether a bitmap font can be loaded: the .fnt is found and parses, and every page it names
    // is a file beside it. Loads nothing; `why` says what is wrong.
    static bool isBMFontFileUsable(const std::string& fntFile, std::string* why = nullptr);
    // A TrueType label of `fontSize` points; null when the font file cannot be opened.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // A TrueType label of a font file or, when `fontName` is no file, the system's sans serif.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    bool init() override;
    bool initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment, float maxLineWidth);
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Number of characters (UTF-8 code points).
    int getStringLength() const;
    bool isBMFont() const { return bmfont_ != nullptr; }

    // TrueType only: the size in points and the colour the glyphs are drawn in (the node's colour
    // tints the whole label on top of it).
    void setTTFFontSize(float points);
    float getTTFFontSize() const { return fontSize_; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    // TrueType only: an outline of `width` points around each glyph; width 0 removes it.
    void enableOutline(const Color4B& color, int width);
    void disableEffect() { enableOutline(outlineColor_, 0); }
    int getOutlineSize() const { return outlineWidth_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }

    // Extra space between letters in points; negative pulls them together.
    void setAdditionalKerning(float points);
    float getAdditionalKerning() const { return letterSpacing_; }

    // The box the text wraps and aligns in; zero width means no box (and no wrapping).
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    // Bitmap fonts: wrap width without fixing the box.
    void setMaxLineWidth(float points);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setAlignment(TextHAlignment h) { setAlignment(h, vAlignment_); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlignment_); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(hAlignment_, v); }
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    // Distance between baselines of consecutive lines, in points.
    float getLineHeight() const;
    // Lines after wrapping.
    int getNumberOfLines() const { return lineCount_; }

    void setBlendMode(BlendMode blend) { blend_ = blend; }
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    // TrueType: the texture the text is drawn into (drawn now if needed); null for bitmap fonts.
    Texture2D* getRenderedTexture();

private:
    struct Layout;
    void relayout();
    void layoutBMFont();
    void layoutTrueType();
    void drawBMFont(Renderer& renderer, const AffineTransform& transform);
    void drawTrueType(Renderer& renderer, const AffineTransform& transform);
    void rasterizeTrueType();

    std::string text_;
    // Bitmap font
    std::shared_ptr<const text::BMFontData> bmfont_;
    std::unique_ptr<Layout> layout_;
    // TrueType
    std::string fontPath_;
    float fontSize_ = 0;
    Color4B textColor_{255, 255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 255};
    int outlineWidth_ = 0;
    RefPtr<Texture2D> rendered_;
    bool renderedDirty_ = true;
    float renderedScale_ = 0;
    Rect renderedRect_;

    float letterSpacing_ = 0;
    Size dimensions_;
    float maxLineWidth_ = 0;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    int lineCount_ = 0;
    BlendMode blend_ = BlendMode::NORMAL;
};

} // namespace engine
