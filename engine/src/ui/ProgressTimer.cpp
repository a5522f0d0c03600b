/*
 * Draws part of a sprite in proportion to a percentage, either as a bar or as a clock-like sweep.
 * The sprite is not added as a child: draw() borrows its texture, tint, flips and blend mode and
 * builds the geometry itself. Both shapes are worked out in a unit box, 0 to 1 on each axis, and
 * vertexAt turns each point into a position and texture coordinate. midpoint_ is the bar's growth
 * point or the sweep's centre.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return createWith<ProgressTimer>([&](ProgressTimer& timer) { return timer.initWithSprite(sprite); });
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    // The timer's size is the box the unit coordinates are scaled to; without a sprite it is zero.
    setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float percentage) { percentage_ = std::clamp(percentage, 0.0f, 100.0f); }

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    // Clamping keeps the centre inside the unit box, which getBarRegion() and the ray lengths in
    // drawRadial() rely on.
    midpoint_ = {std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f)};
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    barChangeRate_ = {std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f)};
}

Rect ProgressTimer::getBarRegion() const {
    float alpha = percentage_ / 100;
    // Along an axis that does not change, the bar is always whole.
    Vec2 half = Vec2((1 - barChangeRate_.x) + alpha * barChangeRate_.x, (1 - barChangeRate_.y) + alpha * barChangeRate_.y) * 0.5f;
    Vec2 min = midpoint_ - half, max = midpoint_ + half;
    // A bar that would leave the box is pushed back in, so a mid-point at an edge grows inwards.
    if (min.x < 0) { max.x -= min.x; min.x = 0; }
    if (max.x > 1) { min.x -= max.x - 1; max.x = 1; }
    if (min.y < 0) { max.y -= min.y; min.y = 0; }
    if (max.y > 1) { min.y -= max.y - 1; max.y = 1; }
    return {min, Size(max.x - min.x, max.y - min.y)};
}

Vertex ProgressTimer::vertexAt(const Vec2& p, const Color4B& color, const AffineTransform& transform) const {
    const Size box = getContentSize();
    // The position uses p as it is, while flips touch only the texture lookup: a flipped sprite
    // fills in the same direction with a mirrored picture.
    Vec2 local(p.x * box.width, p.y * box.height);
    Vec2 uv;
    if (SpriteFrame* frame = sprite_->getSpriteFrame()) {
        // Map the box point into the frame's picture, undoing flips.
        float s = sprite_->isFlippedX() ? 1 - p.x : p.x;
        float t = sprite_->isFlippedY() ? 1 - p.y : p.y;
        uv = frame->texCoordAt(s, t);
    }
    return {transform.apply(local), color, uv};
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!sprite_ || !sprite_->getTexture() || percentage_ <= 0) return;
    Color3B own = getDisplayedColor(), tint = sprite_->getColor();
    // Multiplies the timer's colour and opacity by the sprite's, so both tints count: 128 and 128
    // give 64.
    Color4B color(uint8_t(own.r * tint.r / 255), uint8_t(own.g * tint.g / 255), uint8_t(own.b * tint.b / 255),
                  uint8_t(getDisplayedOpacity() * sprite_->getOpacity() / 255));
    if (type_ == Type::BAR) {
        drawBar(renderer, transform, color);
    } else {
        drawRadial(renderer, transform, color);
    }
}

void ProgressTimer::drawBar(Renderer& renderer, const AffineTransform& transform, const Color4B& color) {
    Rect region = getBarRegion();
    if (region.size.width <= 0 || region.size.height <= 0) return;
    Vertex quad[4] = {vertexAt({region.getMinX(), region.getMinY()}, color, transform),
                      vertexAt({region.getMaxX(), region.getMinY()}, color, transform),
                      vertexAt({region.getMinX(), region.getMaxY()}, color, transform),
                      vertexAt({region.getMaxX(), region.getMaxY()}, color, transform)};
    renderer.drawQuad(sprite_->getTexture(), quad, sprite_->getBlendMode());
}

// Builds a triangle fan from the centre to a rim of points: the start edge, the corners already
// swept past, and the end edge. At 50 % from the middle of the box, the rim is at 0, 45, 135 and
// 180 degrees, which makes three triangles. Angles are measured in the unit box, so 45 degrees
// meets the corner even on an oblong sprite.
void ProgressTimer::drawRadial(Renderer& renderer, const AffineTransform& transform, const Color4B& color) {
    const float sweep = 360.0f * percentage_ / 100;
    const Vec2 centre = midpoint_;
    // Angle clockwise from straight up, seen from the centre, in 0..360.
    auto angleOf = [&](const Vec2& p) {
        // Passing x before y makes atan2 measure from straight up and clockwise, instead of from
        // the right and anticlockwise.
        float a = radiansToDegrees(std::atan2(p.x - centre.x, p.y - centre.y));
        if (reverse_) a = -a;
        return a < 0 ? a + 360 : a;
    };
    // Where a ray from the centre at `degrees` leaves the box.
    auto edgeAt = [&](float degrees) {
        float r = degreesToRadians(reverse_ ? -degrees : degrees);
        Vec2 dir(std::sin(r), std::cos(r));
        // The nearest side in the ray's direction sets the length. `dir` has length 1, so at least
        // one component passes the 1e-6 tests, which avoid dividing by almost zero. Straight up
        // from (0.5, 0.5), t is 0.5 and the point is (0.5, 1).
        float t = 1e9f;
        if (dir.x > 1e-6f) t = std::min(t, (1 - centre.x) / dir.x);
        if (dir.x < -1e-6f) t = std::min(t, -centre.x / dir.x);
        if (dir.y > 1e-6f) t = std::min(t, (1 - centre.y) / dir.y);
        if (dir.y < -1e-6f) t = std::min(t, -centre.y / dir.y);
        return centre + dir * t;
    };
    struct Point { float angle; Vec2 p; };
    std::vector<Point> rim{{0, edgeAt(0)}};
    for (Vec2 corner : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
        float a = angleOf(corner);
        // A corner straight above the centre has angle 0 and is already in the rim as edgeAt(0).
        if (a > 0 && a < sweep) rim.push_back({a, corner});
    }
    rim.push_back({sweep, edgeAt(sweep)});
    // The corners are listed clockwise, so a reversed sweep meets them in the opposite order;
    // unsorted, the fan would fold over itself.
    std::sort(rim.begin(), rim.end(), [](const Point& a, const Point& b) { return a.angle < b.angle; });

    std::vector<Vertex> vertices{vertexAt(centre, color, transform)};
    std::vector<int> indices;
    for (const auto& point : rim) vertices.push_back(vertexAt(point.p, color, transform));
    // Vertex 0 is the centre, and each triangle joins it to two neighbouring rim points.
    for (int i = 1; i + 1 < int(vertices.size()); ++i) {
        indices.push_back(0);
        indices.push_back(i);
        indices.push_back(i + 1);
    }
    renderer.drawTriangles(sprite_->getTexture(), vertices.data(), vertices.size(), indices.data(), indices.size(),
                           sprite_->getBlendMode());
}

} // namespace engine
