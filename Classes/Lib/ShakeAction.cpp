/*
 * Each update replaces the target's position with a fresh random offset, and stop puts back the
 * position that startWithTarget saved. The offsets are set as absolute positions, so they do not
 * add up from one step to the next.
 */
#include "Lib/ShakeAction.h"

#include "engine/EffectsRandom.h"
#include "engine/Node.h"

using namespace engine;

ShakeAction* ShakeAction::actionWithDuration(float seconds, float strengthX, float strengthY) {
    return createWith<ShakeAction>([&](ShakeAction& shake) {
        shake.initWithDuration(seconds);
        shake.strengthX = strengthX;
        shake.strengthY = strengthY;
        return true;
    });
}

ShakeAction* ShakeAction::actionWithDuration(float seconds, float strength) {
    return actionWithDuration(seconds, strength, strength);
}

void ShakeAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    initialPosition = target->getPosition();
}

void ShakeAction::update(float) {
    if (!target_) return;
    float dx = effects::rangeRand(-strengthX, strengthX);
    float dy = effects::rangeRand(-strengthY, strengthY);
    target_->setPosition(dx, dy);
}

void ShakeAction::stop() {
    // Restored before the base stop runs, so this does not depend on what that does to target_.
    if (target_) target_->setPosition(initialPosition);
    ActionInterval::stop();
}
