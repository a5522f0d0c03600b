#include "engine/Touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location) {
    auto* touch = new Touch();
    touch->id_ = id;
    touch->location_ = touch->start_ = touch->previous_ = location;
    touch->autorelease();
    return touch;
}

} // namespace engine
