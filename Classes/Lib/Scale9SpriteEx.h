#pragma once
// Scale9SpriteEx: a nine-slice picture that is never drawn smaller than its natural size.
//
// A nine-slice box narrower than its two caps would squash the caps; asked for less than the
// picture's own size along an axis, this node keeps the picture at its natural size there and
// scales it down to the size asked for. Larger sizes stretch the centre as usual. Anchor middle.
//
// Colour and opacity set on the node reach the picture through the engine's cascade.

#include <string>

#include "engine/Node.h"

namespace engine { class Scale9Sprite; }

class Scale9SpriteEx : public engine::Node {
public:
    // `rect` in points of the image (zero: all of it); cap insets as the engine's nine-slice
    // takes them. Null when the image cannot be read.
    static Scale9SpriteEx* create(const std::string& file, const engine::Rect& rect, const engine::Rect& capInsets);
    bool initWithFile(const std::string& file, const engine::Rect& rect, const engine::Rect& capInsets);

    void setContentSize(const engine::Size& size) override;
    engine::Scale9Sprite* getScale9Sprite() const { return scale9Sprite; }

private:
    engine::Scale9Sprite* scale9Sprite = nullptr;  // child
};
