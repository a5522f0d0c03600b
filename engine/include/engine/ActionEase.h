/*
 * Lets an interval action progress along a curve instead of evenly. The wrapper is itself an
 * ActionInterval and leaves step alone, so the inherited step keeps the time and passes plain
 * progress to update, where the curve applies. Starting and stopping are overridden as well, since
 * the inner action holds its own target and state. The structs at the end are only factories.
 */
#pragma once
// Easing wrappers: run an interval action with its progress reshaped by a curve from Easing.h.

#include <functional>

#include "engine/Action.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    using Curve = std::function<float(float)>;
    static ActionEase* create(ActionInterval* inner, Curve curve);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    ActionEase* clone() const override;
    // Borrowed: the reference stays with inner_.
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    bool init(ActionInterval* inner, Curve curve);
    RefPtr<ActionInterval> inner_;
    // Must hold a callable, as calling an empty std::function throws. Nothing in the type keeps
    // its result within [0, 1].
    Curve curve_;
};

// The named wrappers the game uses. Each returns an ActionEase.
struct EaseExponentialIn { static ActionEase* create(ActionInterval* action); };
struct EaseExponentialOut { static ActionEase* create(ActionInterval* action); };
struct EaseExponentialInOut { static ActionEase* create(ActionInterval* action); };
struct EaseSineIn { static ActionEase* create(ActionInterval* action); };
struct EaseSineOut { static ActionEase* create(ActionInterval* action); };
struct EaseSineInOut { static ActionEase* create(ActionInterval* action); };
struct EaseBounceIn { static ActionEase* create(ActionInterval* action); };
struct EaseBounceOut { static ActionEase* create(ActionInterval* action); };
struct EaseBounceInOut { static ActionEase* create(ActionInterval* action); };
struct EaseBackIn { static ActionEase* create(ActionInterval* action); };
struct EaseBackOut { static ActionEase* create(ActionInterval* action); };
struct EaseElasticIn { static ActionEase* create(ActionInterval* action, float period = 0.3f); };
struct EaseElasticOut { static ActionEase* create(ActionInterval* action, float period = 0.3f); };
struct EaseElasticInOut { static ActionEase* create(ActionInterval* action, float period = 0.3f); };
// The result is a plain ActionEase, so its type does not tell which easing was chosen.
struct EaseIn { static ActionEase* create(ActionInterval* action, float rate); };
struct EaseOut { static ActionEase* create(ActionInterval* action, float rate); };
struct EaseInOut { static ActionEase* create(ActionInterval* action, float rate); };

} // namespace engine
