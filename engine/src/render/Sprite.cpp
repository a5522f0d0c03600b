/*
 * Builds and draws textured quads for scene nodes. Whatever the source (image file, texture,
 * texture region or named sheet frame), the picture ends up as one SpriteFrame in frame_, and the
 * size, texture and quad are all read from it. Callers give rectangles in points while frames are
 * built in pixels, so the content scale factor is multiplied in on the way in and divided out in
 * getQuad. draw asks getQuad for local corners and texture coordinates, then transforms and
 * submits them.
 */
#include "engine/Sprite.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {
// A frame of the loaded sheets; a name no sheet has is reported once.
SpriteFrame* frameNamed(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) warnOnce(name, "sprites", "no sprite frame %s in the loaded sheets", name.c_str());
    return frame;
}
} // namespace

namespace {
// Pixels per point: at a factor of 2, a 30 point width covers 60 texture pixels.
float contentScale() { return Director::getInstance()->getContentScaleFactor(); }
} // namespace

Sprite* Sprite::create() { return createAndInit<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    return createWith<Sprite>([&](Sprite& sprite) { return sprite.initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rectInPoints) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    return texture ? createWithTexture(texture, rectInPoints) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createWith<Sprite>([&](Sprite& sprite) { return sprite.initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rectInPoints, bool rotated) {
    return createWith<Sprite>([&](Sprite& sprite) { return sprite.initWithTexture(texture, rectInPoints, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createWith<Sprite>([&](Sprite& sprite) { return sprite.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(frameNamed(name));
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    return initWithTexture(TextureCache::getInstance()->addImage(file));
}

bool Sprite::initWithTexture(Texture2D* texture) {
    // The null test has to come first: setTexture takes null as a request to clear, so a failed
    // load would otherwise count as a successful init.
    if (!texture || !init()) return false;
    setTexture(texture);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rectInPoints, bool rotated) {
    if (!texture || !init()) return false;
    setSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(rectInPoints.origin * contentScale(),
                                                                 rectInPoints.size * contentScale())));
    // Must follow setSpriteFrame, since frame_ is empty until then. The frame was created just
    // above for this sprite, so the flag doesn't touch a frame from the cache.
    frame_->setRotated(rotated);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrame(frameNamed(name));
}

// Null leaves the current picture in place, so an unknown frame name changes nothing. The node
// takes the untrimmed size, which keeps its box steady when frames trimmed by different amounts
// follow each other.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame_ = frame;
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    setSpriteFrame(frameNamed(name));
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    if (!frame || !frame_) return false;
    // setTexture and setTextureRect build new frames, so equal regions can live in different
    // objects and pointer equality alone would miss them.
    return frame == frame_.get() ||
           (frame->getTexture() == frame_->getTexture() && frame->getRectInPixels() == frame_->getRectInPixels() &&
            frame->isRotated() == frame_->isRotated() && frame->getOffsetInPixels() == frame_->getOffsetInPixels());
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) {
        // Cleared directly because setSpriteFrame ignores null.
        frame_ = nullptr;
        setContentSize(Size::ZERO);
        return;
    }
    setSpriteFrame(SpriteFrame::createWithTexture(texture));
}

void Sprite::setTexture(const std::string& file) { setTexture(TextureCache::getInstance()->addImage(file)); }

Texture2D* Sprite::getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

void Sprite::setTextureRect(const Rect& rectInPoints, bool rotated) {
    setTextureRect(rectInPoints, rotated, rectInPoints.size);
}

// Cuts a new region from the texture already shown, so it does nothing until the sprite has one.
// The old frame is replaced, not edited.
void Sprite::setTextureRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSizeInPoints) {
    Texture2D* texture = getTexture();
    if (!texture) return;
    float k = contentScale();
    setSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(rectInPoints.origin * k, rectInPoints.size * k), rotated,
                                                  Vec2::ZERO, untrimmedSizeInPoints * k));
}

Rect Sprite::getTextureRect() const { return frame_ ? frame_->getRect() : Rect::ZERO; }

// Fills corners in the order bottom-left, bottom-right, top-left, top-right, with positions in
// points. Without a picture all entries stay zero.
void Sprite::getQuad(Vec2 positions[4], Vec2 texCoords[4]) const {
    for (int i = 0; i < 4; ++i) positions[i] = texCoords[i] = Vec2::ZERO;
    if (!frame_ || !frame_->getTexture()) return;
    const Texture2D* texture = frame_->getTexture();
    float k = 1.0f / contentScale();
    const Rect& r = frame_->getRectInPixels();
    const Size& original = frame_->getOriginalSizeInPixels();
    const Vec2& offset = frame_->getOffsetInPixels();

    // The trimmed picture sits at its offset from the centre of the untrimmed box.
    float left = ((original.width - r.size.width) / 2 + offset.x) * k;
    // With a 100x80 original, a 60x40 region, offset (10, -5) and scale 2, left is (20 + 10) / 2 =
    // 15 and bottom is (20 - 5) / 2 = 7.5.
    float bottom = ((original.height - r.size.height) / 2 + offset.y) * k;
    float right = left + r.size.width * k, top = bottom + r.size.height * k;
    positions[0] = {left, bottom};
    positions[1] = {right, bottom};
    positions[2] = {left, top};
    positions[3] = {right, top};
    if (flippedX_ || flippedY_) {
        float w = original.width * k, h = original.height * k;
        // Mirrors within the untrimmed box, so uneven trimming moves to the other side: in a box
        // 50 wide, a picture spanning 15 to 45 then spans 5 to 35. Texture coordinates stay with
        // their corners, which turns the image over.
        for (int i = 0; i < 4; ++i) {
            if (flippedX_) positions[i].x = w - positions[i].x;
            if (flippedY_) positions[i].y = h - positions[i].y;
        }
    }

    // Texture coordinates run from the top-left of the texture.
    float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
    if (frame_->isRotated()) {
        // Stored turned 90° clockwise: the picture's left edge is the region's top edge.
        float u0 = r.origin.x / tw, u1 = (r.origin.x + r.size.height) / tw;
        // The region's size is that of the upright picture, so the axes swap: a 30x50 picture
        // stored at (100, 200) covers u pixels 100 to 150 and v pixels 200 to 230.
        float v0 = r.origin.y / th, v1 = (r.origin.y + r.size.width) / th;
        texCoords[0] = {u0, v0};
        texCoords[1] = {u0, v1};
        texCoords[2] = {u1, v0};
        texCoords[3] = {u1, v1};
    } else {
        float u0 = r.origin.x / tw, u1 = (r.origin.x + r.size.width) / tw;
        float v0 = r.origin.y / th, v1 = (r.origin.y + r.size.height) / th;
        // v grows downwards while positions grow upwards, so the bottom corners take the larger
        // v1.
        texCoords[0] = {u0, v1};
        texCoords[1] = {u1, v1};
        texCoords[2] = {u0, v0};
        texCoords[3] = {u1, v0};
    }
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!frame_ || !frame_->getTexture()) return;
    Vec2 positions[4], texCoords[4];
    getQuad(positions, texCoords);
    Color4B color(getDisplayedColor(), getDisplayedOpacity());
    Vertex quad[4];
    // Corners are transformed here, before submission, and all four share one colour, so tint and
    // opacity are uniform across the quad.
    for (int i = 0; i < 4; ++i) quad[i] = {transform.apply(positions[i]), color, texCoords[i]};
    renderer.drawQuad(frame_->getTexture(), quad, blend_);
}

} // namespace engine
