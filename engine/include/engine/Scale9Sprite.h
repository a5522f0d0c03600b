#pragma once
// A nine-slice sprite: the corners of a picture keep their size, the edges stretch along one
// axis and the centre along both, so one small frame makes boxes of any size.
//
// Cap insets are in points of the picture: origin = (left inset, top inset), size = the centre
// part. A zero rectangle means the middle third each way. The preferred size is the content
// size; a box smaller than the two caps of an axis shrinks the caps to fit. Anchor (0.5, 0.5).

#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"

namespace engine {

class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    // A rectangle (points; zero for the whole image) of an image file.
    static Scale9Sprite* create(const std::string& file, const Rect& rectInPoints = Rect::ZERO,
                                const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    // Null when the cache has no frame of that name.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);

    bool init() override;
    bool initWithFile(const std::string& file, const Rect& rectInPoints, const Rect& capInsets);
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }

    void setCapInsets(const Rect& capInsets);
    // The insets as given (a zero rectangle stays zero).
    const Rect& getCapInsets() const { return capInsets_; }
    float getInsetLeft() const;
    float getInsetRight() const;
    float getInsetTop() const;
    float getInsetBottom() const;

    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    // The picture's own size in points.
    Size getOriginalSize() const { return frame_ ? frame_->getOriginalSize() : Size::ZERO; }

    void setBlendMode(BlendMode blend) { blend_ = blend; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    // The insets in effect: the given ones, or the middle third.
    Rect effectiveInsets() const;

    RefPtr<SpriteFrame> frame_;
    Rect capInsets_;
    BlendMode blend_ = BlendMode::NORMAL;
};

} // namespace engine
