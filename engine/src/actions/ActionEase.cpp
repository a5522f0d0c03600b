/*
 * Bends the timing of another interval action: the wrapper runs for the inner action's duration
 * and passes its progress through a curve before giving it to the inner update. Only the wrapper's
 * clock counts; the inner action is started and stopped along with it, but its step is not called
 * here. The named eases differ only in the curve they hand to ActionEase::create.
 */
#include "engine/ActionEase.h"

#include "engine/Easing.h"

namespace engine {

ActionEase* ActionEase::create(ActionInterval* inner, Curve curve) {
    return createWith<ActionEase>([&](ActionEase& ease) { return ease.init(inner, std::move(curve)); });
}

bool ActionEase::init(ActionInterval* inner, Curve curve) {
    // The other methods use inner_ unchecked, so an ease without an action must fail here.
    if (!inner) return false;
    inner_ = inner;
    curve_ = std::move(curve);
    return initWithDuration(inner->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

// The curve is skipped at both ends, so the inner action gets exactly 0 and 1 whatever rounding
// the curve has there. In between, its result is passed on unclamped and may leave 0..1.
void ActionEase::update(float t) { inner_->update(t >= 1 ? 1 : (t <= 0 ? 0 : curve_(t))); }

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

ActionEase* ActionEase::clone() const {
    // The inner action is cloned too, since it is started on a target of its own and cannot serve
    // two eases at once.
    return ActionEase::create(static_cast<ActionInterval*>(inner_->clone()), curve_);
}

ActionEase* EaseExponentialIn::create(ActionInterval* a) { return ActionEase::create(a, easing::exponentialIn); }
ActionEase* EaseExponentialOut::create(ActionInterval* a) { return ActionEase::create(a, easing::exponentialOut); }
ActionEase* EaseExponentialInOut::create(ActionInterval* a) { return ActionEase::create(a, easing::exponentialInOut); }
ActionEase* EaseSineIn::create(ActionInterval* a) { return ActionEase::create(a, easing::sineIn); }
ActionEase* EaseSineOut::create(ActionInterval* a) { return ActionEase::create(a, easing::sineOut); }
ActionEase* EaseSineInOut::create(ActionInterval* a) { return ActionEase::create(a, easing::sineInOut); }
ActionEase* EaseBounceIn::create(ActionInterval* a) { return ActionEase::create(a, easing::bounceIn); }
ActionEase* EaseBounceOut::create(ActionInterval* a) { return ActionEase::create(a, easing::bounceOut); }
ActionEase* EaseBounceInOut::create(ActionInterval* a) { return ActionEase::create(a, easing::bounceInOut); }
ActionEase* EaseBackIn::create(ActionInterval* a) { return ActionEase::create(a, easing::backIn); }
ActionEase* EaseBackOut::create(ActionInterval* a) { return ActionEase::create(a, easing::backOut); }
ActionEase* EaseElasticIn::create(ActionInterval* a, float period) {
    // The period is captured by value, because the curve is called after this function has
    // returned.
    return ActionEase::create(a, [period](float t) { return easing::elasticIn(t, period); });
}
ActionEase* EaseElasticOut::create(ActionInterval* a, float period) {
    return ActionEase::create(a, [period](float t) { return easing::elasticOut(t, period); });
}
ActionEase* EaseElasticInOut::create(ActionInterval* a, float period) {
    return ActionEase::create(a, [period](float t) { return easing::elasticInOut(t, period); });
}
ActionEase* EaseIn::create(ActionInterval* a, float rate) {
    return ActionEase::create(a, [rate](float t) { return easing::easeIn(t, rate); });
}
ActionEase* EaseOut::create(ActionInterval* a, float rate) {
    return ActionEase::create(a, [rate](float t) { return easing::easeOut(t, rate); });
}
ActionEase* EaseInOut::create(ActionInterval* a, float rate) {
    return ActionEase::create(a, [rate](float t) { return easing::easeInOut(t, rate); });
}

} // namespace engine
