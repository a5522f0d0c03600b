#pragma once
// A region of a texture as a sprite shows it: the rectangle in the texture (pixels), whether the
// sheet stored it rotated 90° clockwise, the offset of its centre from the untrimmed image's
// centre and the untrimmed size. Point values are pixels / content scale factor.

#include <string>

#include "engine/Ref.h"
#include "engine/Texture2D.h"
#include "engine/Types.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // The whole texture, or a rectangle of it (pixels, origin top-left as in the sheet).
    static SpriteFrame* createWithTexture(Texture2D* texture);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    // As above from a texture file (through the texture cache); null when it cannot be loaded.
    static SpriteFrame* create(const std::string& file, const Rect& rectInPixels);

    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                         const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* texture) { texture_ = texture; }
    const Rect& getRectInPixels() const { return rectInPixels_; }
    void setRectInPixels(const Rect& rect) { rectInPixels_ = rect; }
    bool isRotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    const Vec2& getOffsetInPixels() const { return offsetInPixels_; }
    void setOffsetInPixels(const Vec2& offset) { offsetInPixels_ = offset; }
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels_; }
    void setOriginalSizeInPixels(const Size& size) { originalSizeInPixels_ = size; }

    Rect getRect() const;
    Vec2 getOffset() const;
    Size getOriginalSize() const;

    // Texture coordinates of a point of the (untrimmed-rect) picture: `s` from its left edge to
    // its right, `t` from its bottom to its top, both 0..1; rotation in the sheet is undone.
    Vec2 texCoordAt(float s, float t) const;

    SpriteFrame* clone() const;

private:
    RefPtr<Texture2D> texture_;
    Rect rectInPixels_;
    bool rotated_ = false;
    Vec2 offsetInPixels_;
    Size originalSizeInPixels_;
};

} // namespace engine
