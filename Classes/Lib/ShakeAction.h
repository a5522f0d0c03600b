#pragma once
// ShakeAction: jitters its target by random offsets of up to ± strength points for its duration,
// then puts it back where it was.
//
// The offsets are taken from the origin of the target's parent, so the action is meant for a
// node resting at (0, 0), such as a layer. They come from the engine's effects generator, never
// from lrand48: a shake must not change what the game draws next.

#include "engine/Action.h"
#include "engine/Types.h"

class ShakeAction : public engine::ActionInterval {
public:
    static ShakeAction* actionWithDuration(float seconds, float strengthX, float strengthY);
    static ShakeAction* actionWithDuration(float seconds, float strength);

    void startWithTarget(engine::Node* target) override;
    void update(float t) override;
    void stop() override;
    // A shake is not copied: null, as for any action that cannot be repeated.
    ShakeAction* clone() const override { return nullptr; }

private:
    engine::Vec2 initialPosition;
    float strengthX = 0, strengthY = 0;
};
