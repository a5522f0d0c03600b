/*
 * Defines the shared constants of the geometry and colour types, the larger affine transform
 * operations, and the parsers that read points, sizes and rectangles from braced text.
 */
#include "engine/Types.h"

#include <cstdio>

namespace engine {

const Vec2 Vec2::ZERO{0, 0};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};
const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color3B Color3B::ORANGE{255, 127, 0};
const Color3B Color3B::GRAY{166, 166, 166};
const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};
const AffineTransform AffineTransform::IDENTITY{};

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // A zero determinant, as from a scale of 0, means there is no inverse; identity is returned
    // instead of dividing by zero.
    if (det == 0) return IDENTITY;
    float inv = 1.0f / det;
    // The last two terms undo the translation in the inverted axes: a scale of 2 with tx = 10 has
    // det 4 and gives a scale of 0.5 with tx = (0 - 2 * 10) / 4 = -5.
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    // All four corners are needed, since a rotation can make any of them the extreme one. The
    // result is the upright box around them: a 2 by 1 rectangle at the origin, turned 90 degrees
    // clockwise, gives about {0, -2, 1, 2}.
    Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                 apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::fmin(minX, q.x); maxX = std::fmax(maxX, q.x);
        minY = std::fmin(minY, q.y); maxY = std::fmax(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::rotationClockwise(float degrees) {
    float r = degreesToRadians(degrees);
    float s = std::sin(r), co = std::cos(r);
    // Clockwise in y-up space: (1, 0) turns towards (0, -1).
    return {co, -s, s, co, 0, 0};
}

Vec2 pointFromString(const std::string& text) {
    Vec2 p;
    // Both numbers must convert, or the default point is returned rather than a half-filled one:
    // "{10, 20}" gives (10, 20), "{10}" does not parse.
    if (std::sscanf(text.c_str(), " {%f ,%f }", &p.x, &p.y) != 2) return {};
    return p;
}

Size sizeFromString(const std::string& text) {
    Vec2 p = pointFromString(text);
    return {p.x, p.y};
}

Rect rectFromString(const std::string& text) {
    Rect r;
    // As with points, fewer than four converted numbers discard the partly filled rectangle.
    if (std::sscanf(text.c_str(), " {{%f ,%f },{%f ,%f }}", &r.origin.x, &r.origin.y, &r.size.width,
                    &r.size.height) != 4)
        return {};
    return r;
}

} // namespace engine
