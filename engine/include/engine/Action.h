#pragma once
// Actions change a node over time.
//
// Three layers: Action (step(dt) says when it is done and hands back unused time), ActionInterval
// (turns elapsed time into t in [0, 1] and calls update(t)), and containers (Sequence, Spawn,
// Repeat) that own their children. Leftover time is passed on, so a chain of timed steps ends at
// the sum of its durations whatever the frame rate.

#include <cstddef>
#include <limits>

#include "engine/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Binds the action to `target` and resets it to its beginning.
    virtual void startWithTarget(Node* target);
    // Called once when the action finishes or is stopped.
    virtual void stop();
    // Advances by `dt` seconds. Returns true when done; then `dt` holds the time left unused.
    virtual bool step(float& dt) = 0;
    virtual bool isDone() const { return done_; }
    // A fresh, unstarted copy (used by Repeat and by actions run on several nodes).
    virtual Action* clone() const = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;          // not retained: the target owns its actions
    Node* originalTarget_ = nullptr;
    bool done_ = false;
    int tag_ = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }

protected:
    float duration_ = 0;
};

constexpr float kInfiniteDuration = std::numeric_limits<float>::infinity();

// A timed action: `update(t)` receives progress in [0, 1].
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool step(float& dt) override;
    // Applies progress t (0 at the start, 1 at the end); eased wrappers pass eased t.
    virtual void update(float t) = 0;
    float getElapsed() const { return elapsed_; }

protected:
    bool initWithDuration(float seconds);
    float elapsed_ = 0;
};

// An action that happens at once.
class ActionInstant : public FiniteTimeAction {
public:
    bool step(float& dt) override;
    virtual void execute() = 0;
};

} // namespace engine
