#pragma once
// A progress display that shows part of a sprite: a bar that grows from its mid-point, or a
// radial sweep clockwise from twelve o'clock.
//
// Bar: the mid-point (0..1 of the box) is where the bar grows from; the change rate says which
// axes grow ((1, 0) horizontal only, (0, 1) vertical only, (1, 1) both). Mid-point (0, 0) with
// rate (1, 0) fills from the left. The percentage (0..100) is how much shows; the sprite's quad
// is clipped to that part, texture coordinates included. Anchor (0.5, 0.5); the content size is
// the sprite's.

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    // Radial only: sweep anticlockwise instead.
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    // The part of the box that shows, normalised to 0..1 (bar type).
    Rect getBarRegion() const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    // A point of the box (normalised) as a vertex: position in content space and its texcoord.
    Vertex vertexAt(const Vec2& normalised, const Color4B& color, const AffineTransform& transform) const;
    void drawBar(Renderer& renderer, const AffineTransform& transform, const Color4B& color);
    void drawRadial(Renderer& renderer, const AffineTransform& transform, const Color4B& color);

    RefPtr<Sprite> sprite_;
    Type type_ = Type::RADIAL;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
};

} // namespace engine
