/*
 * Keeps the state of a running action: its target, whether it is done and, for ActionInterval, the
 * elapsed time that update gets as a 0..1 fraction.
 */
#include "engine/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = originalTarget_ = target;
    done_ = false;
}

void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float seconds) {
    duration_ = std::max(0.0f, seconds);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

bool ActionInterval::step(float& dt) {
    if (done_) return true;
    elapsed_ += dt;
    if (elapsed_ >= duration_) {
        update(1);
        // Hands the unused time back: duration 1, elapsed 0.9 and dt 0.3 reach 1.2, so 0.2 is
        // left.
        dt = elapsed_ - duration_;
        done_ = true;
        return true;
    }
    update(duration_ > 0 ? elapsed_ / duration_ : 1);
    dt = 0;
    return false;
}

bool ActionInstant::step(float&) {
    if (!done_) {
        done_ = true;
        execute();
    }
    return true;
}

} // namespace engine
