/*
 * Builds a touch whose start, previous and current positions all begin at one point.
 */
#include "engine/Touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location) {
    return createWith<Touch>([&](Touch& touch) {
        touch.id_ = id;
        touch.location_ = touch.start_ = touch.previous_ = location;
        return true;
    });
}

} // namespace engine
