#pragma once
// A textured quad: a whole texture or one sprite frame of a sheet.
//
// Anchor (0.5, 0.5); the content size is the frame's untrimmed size in points. The quad carries
// the displayed colour and opacity. Flipping mirrors the picture inside the content box.

#include <string>

#include "engine/Actions.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node, public Flippable {
public:
    // An empty sprite (no texture, draws nothing until given one).
    static Sprite* create();
    // From an image file through the texture cache; null when it cannot be loaded.
    static Sprite* create(const std::string& file);
    // A rectangle of an image file, in points.
    static Sprite* create(const std::string& file, const Rect& rectInPoints);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rectInPoints, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // From the sprite-frame cache; null when no frame has the name.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rectInPoints, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    // Shows the frame; the content size becomes the frame's untrimmed size.
    void setSpriteFrame(SpriteFrame* frame);
    // Looks the frame up in the cache; an unknown name leaves the sprite as it is.
    void setSpriteFrame(const std::string& name);
    // The frame being shown (the whole texture for a sprite made from a file).
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    // Shows the whole of another texture (the content size follows it).
    void setTexture(Texture2D* texture);
    void setTexture(const std::string& file);
    Texture2D* getTexture() const;
    // Shows a rectangle (points) of the current texture; the content size becomes its size.
    void setTextureRect(const Rect& rectInPoints, bool rotated = false);
    void setTextureRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSizeInPoints);
    Rect getTextureRect() const;

    void setFlippedX(bool flipped) override { flippedX_ = flipped; }
    void setFlippedY(bool flipped) override { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendMode(BlendMode blend) { blend_ = blend; }
    BlendMode getBlendMode() const { return blend_; }
    void setAdditive(bool additive) { blend_ = additive ? BlendMode::ADDITIVE : BlendMode::NORMAL; }
    bool isAdditive() const { return blend_ == BlendMode::ADDITIVE; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

    // The four corners in the sprite's content space and their texture coordinates, as drawn
    // (bottom-left, bottom-right, top-left, top-right); for widgets that cut sprites up.
    void getQuad(Vec2 positions[4], Vec2 texCoords[4]) const;

protected:
    RefPtr<SpriteFrame> frame_;
    BlendMode blend_ = BlendMode::NORMAL;
    bool flippedX_ = false, flippedY_ = false;
};

} // namespace engine
