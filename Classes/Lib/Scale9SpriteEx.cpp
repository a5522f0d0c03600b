/*
 * Wraps a nine-slice picture in a node that can also be made smaller than the picture. The node
 * carries the wanted size, while the inner sprite is stretched or scaled to fill it from the
 * bottom left corner.
 */
#include "Lib/Scale9SpriteEx.h"

#include "engine/Scale9Sprite.h"

using namespace engine;

Scale9SpriteEx* Scale9SpriteEx::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return createWith<Scale9SpriteEx>([&](Scale9SpriteEx& sprite) { return sprite.initWithFile(file, rect, capInsets); });
}

bool Scale9SpriteEx::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    scale9Sprite = Scale9Sprite::create(file, rect, capInsets);
    if (!scale9Sprite) return false;
    scale9Sprite->setAnchorPoint(Vec2::ZERO);
    addChild(scale9Sprite);
    setContentSize(scale9Sprite->getOriginalSize());
    return true;
}

void Scale9SpriteEx::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (!scale9Sprite) return;
    // The natural size is the picture's own, whatever size the box was given before.
    const Size natural = scale9Sprite->getOriginalSize();
    // Each direction is settled alone: below its natural length the sprite keeps that length and
    // is scaled down, otherwise it is stretched at scale 1. A natural 64 × 64 asked for 200 × 32
    // becomes 200 × 64 with scales 1 and 0.5.
    auto axis = [](float wanted, float naturalLength, float& length, float& scale) {
        if (naturalLength > 0 && naturalLength > wanted) {
            length = naturalLength;
            scale = wanted / naturalLength;
        } else {
            length = wanted;
            scale = 1;
        }
    };
    Size inner;
    float scaleX = 1, scaleY = 1;
    axis(size.width, natural.width, inner.width, scaleX);
    axis(size.height, natural.height, inner.height, scaleY);
    scale9Sprite->setContentSize(inner);
    scale9Sprite->setScale(scaleX, scaleY);
}
