/*
 * Describes one picture cut from a texture: a region in texture pixels, whether it is stored
 * turned, and its offset and original size. The create functions lead through the five-argument
 * createWithTexture to initWithTexture, which refuses a null texture. Everything is kept in
 * pixels, and the point getters scale at the time of the call, so they follow the current content
 * scale factor.
 */
#include "engine/SpriteFrame.h"

#include "engine/Director.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {
float pointsPerPixel() { return 1.0f / Director::getInstance()->getContentScaleFactor(); }
} // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    Rect rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    return createWithTexture(texture, rect);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels) {
    return createWithTexture(texture, rectInPixels, false, Vec2::ZERO, rectInPixels.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    return createWith<SpriteFrame>([&](SpriteFrame& f) {
        return f.initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    });
}

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rectInPixels) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    return texture ? createWithTexture(texture, rectInPixels) : nullptr;
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    if (!texture) return false;
    texture_ = texture;
    rectInPixels_ = rectInPixels;
    rotated_ = rotated;
    offsetInPixels_ = offsetInPixels;
    originalSizeInPixels_ = originalSizeInPixels;
    return true;
}

Rect SpriteFrame::getRect() const {
    float k = pointsPerPixel();
    return {rectInPixels_.origin * k, rectInPixels_.size * k};
}

Vec2 SpriteFrame::getOffset() const { return offsetInPixels_ * pointsPerPixel(); }

Size SpriteFrame::getOriginalSize() const { return originalSizeInPixels_ * pointsPerPixel(); }

// s and t run from 0 to 1 across the upright picture, t upward, while rows count downward in the
// texture, hence 1 - t. A 100x50 region at (10, 20) in a 200x200 texture gives (10 / 200, 70 /
// 200) = (0.05, 0.35) for (0, 0).
Vec2 SpriteFrame::texCoordAt(float s, float t) const {
    if (!texture_) return Vec2::ZERO;
    float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    const Rect& r = rectInPixels_;
    // The size kept is the upright picture's, so a turned 30x40 frame covers 40 pixels across and
    // 30 down in the texture.
    if (rotated_) {
        // Stored turned 90° clockwise: the picture's bottom-left is the region's top-left.
        return {(r.origin.x + t * r.size.height) / tw, (r.origin.y + s * r.size.width) / th};
    }
    return {(r.origin.x + s * r.size.width) / tw, (r.origin.y + (1 - t) * r.size.height) / th};
}

SpriteFrame* SpriteFrame::clone() const {
    return createWithTexture(texture_.get(), rectInPixels_, rotated_, offsetInPixels_, originalSizeInPixels_);
}

} // namespace engine
