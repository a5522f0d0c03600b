/*
 * Draws one sprite frame as nine patches: the corners keep their size while the edges and the
 * middle stretch to fill the node's content size. The factories lead to initWithSpriteFrame(),
 * which stores the cap rect and takes the frame's original size as the first content size. The
 * four margins are worked out afresh from the cap rect on every draw, so a new frame, rect or size
 * needs no rebuild step.
 */
#include "engine/Scale9Sprite.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {

Scale9Sprite* Scale9Sprite::create() { return createAndInit<Scale9Sprite>(); }

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rectInPoints, const Rect& capInsets) {
    return createWith<Scale9Sprite>(
        [&](Scale9Sprite& sprite) { return sprite.initWithFile(file, rectInPoints, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createWith<Scale9Sprite>(
        [&](Scale9Sprite& sprite) { return sprite.initWithSpriteFrame(frame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name), capInsets);
}

bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rectInPoints, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    SpriteFrame* frame;
    // A rect without a positive width and height selects the whole texture.
    if (rectInPoints.size.width > 0 && rectInPoints.size.height > 0) {
        // Points become texture units here: with a factor of 0.5, a rect 40 points wide covers 20.
        float k = Director::getInstance()->getContentScaleFactor();
        frame = SpriteFrame::createWithTexture(texture, Rect(rectInPoints.origin * k, rectInPoints.size * k));
    } else {
        frame = SpriteFrame::createWithTexture(texture);
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    // A failed name lookup that yields null ends here, as createWithSpriteFrameName() passes its
    // result on unchecked.
    if (!frame || !init()) return false;
    capInsets_ = capInsets;
    setSpriteFrame(frame);
    return true;
}

// Null keeps the current frame. Any other frame resets the content size, so a caller that
// stretched the sprite must set its size again afterwards; the cap rect carries over.
void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame_ = frame;
    setContentSize(frame->getOriginalSize());
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) { capInsets_ = capInsets; }

// The cap rect is the stretching middle, measured from the picture's top left. Only an empty rect
// at the origin counts as unset and gives thirds: a 90 x 60 picture gets left 30, top 20 and a
// middle of 30 x 20.
Rect Scale9Sprite::effectiveInsets() const {
    Size original = getOriginalSize();
    if (capInsets_.size.width <= 0 && capInsets_.size.height <= 0 && capInsets_.origin == Vec2::ZERO)
        return {original.width / 3, original.height / 3, original.width / 3, original.height / 3};
    return capInsets_;
}

float Scale9Sprite::getInsetLeft() const { return effectiveInsets().origin.x; }
float Scale9Sprite::getInsetTop() const { return effectiveInsets().origin.y; }
float Scale9Sprite::getInsetRight() const {
    Rect insets = effectiveInsets();
    // The margin is what the middle leaves over: 90 - 30 - 30 = 30. A middle reaching past the
    // picture's edge gives 0, not a negative margin.
    return std::max(0.0f, getOriginalSize().width - insets.origin.x - insets.size.width);
}
float Scale9Sprite::getInsetBottom() const {
    Rect insets = effectiveInsets();
    return std::max(0.0f, getOriginalSize().height - insets.origin.y - insets.size.height);
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!frame_ || !frame_->getTexture()) return;
    const Size original = getOriginalSize();
    const Size box = getContentSize();
    // Both original sides are divisors below, so they must be above zero.
    if (original.width <= 0 || original.height <= 0 || box.width <= 0 || box.height <= 0) return;
    float left = getInsetLeft(), right = getInsetRight(), top = getInsetTop(), bottom = getInsetBottom();
    // Columns and rows in the picture (s, t from 0 to 1, t upwards) and in the box (points).
    float s[4] = {0, left / original.width, 1 - right / original.width, 1};
    // Bottom comes first because t grows upwards, while the cap rect counts from the top.
    float t[4] = {0, bottom / original.height, 1 - top / original.height, 1};
    // Margins too big for the box shrink in proportion. With 30 + 30 in a box 40 wide the factor
    // is 2/3, so x is 0, 20, 20, 40 and the middle column has no width.
    float shrinkX = left + right > box.width ? box.width / (left + right) : 1;
    float shrinkY = top + bottom > box.height ? box.height / (top + bottom) : 1;
    float x[4] = {0, left * shrinkX, box.width - right * shrinkX, box.width};
    float y[4] = {0, bottom * shrinkY, box.height - top * shrinkY, box.height};

    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    Vertex vertices[16];
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            vertices[row * 4 + col] = {transform.apply({x[col], y[row]}), color, frame_->texCoordAt(s[col], t[row])};
        }
    }
    // Nine cells of two triangles, three indices each.
    int indices[54];
    int n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // The middle cell has bl 5, br 6, tl 9, tr 10, giving triangles 5 6 9 and 9 6 10,
            // which wind the same way.
            int bl = row * 4 + col, br = bl + 1, tl = bl + 4, tr = tl + 1;
            for (int i : {bl, br, tl, tl, br, tr}) indices[n++] = i;
        }
    }
    renderer.drawTriangles(frame_->getTexture(), vertices, 16, indices, n, blend_);
}

} // namespace engine
