#pragma once
// A finger on the screen, in window points (origin bottom-left, y up).

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);
    int getId() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getStartLocation() const { return start_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    Vec2 getDelta() const { return location_ - previous_; }
    // Moves the finger: the old location becomes the previous one.
    void moveTo(const Vec2& location) { previous_ = location_; location_ = location; }

private:
    template <class T, class Init> friend T* createWith(Init&&);
    Touch() = default;
    int id_ = 0;
    Vec2 location_, start_, previous_;
};

} // namespace engine
