/*
 * Builds the basic actions that change a node over time or at one instant. Interval actions read
 * their starting values from the node in startWithTarget, and update(t) then places the node for
 * fraction t of the duration, so the start must come first. The To forms aim at a fixed end value
 * and overwrite what others did meanwhile. MoveBy, ScaleBy, RotateBy and JumpBy remember the value
 * they last wrote and fold outside changes into their start. Instant actions do their work in
 * execute, and clones are made from the creation arguments, not from progress.
 */
#include "engine/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine {

// --- MoveTo / MoveBy ------------------------------------------------------------------------

MoveTo* MoveTo::create(float seconds, const Vec2& position) {
    return createWith<MoveTo>([&](MoveTo& a) {
        a.initWithDuration(seconds);
        a.end_ = position;
        return true;
    });
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    // The distance is known only now, because it depends on where the node stands at the start.
    // MoveBy sets relative_ and already holds its delta_, which must not be overwritten here.
    if (!relative_) delta_ = end_ - start_;
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}
MoveTo* MoveTo::clone() const { return MoveTo::create(duration_, end_); }

MoveBy* MoveBy::create(float seconds, const Vec2& delta) {
    return createWith<MoveBy>([&](MoveBy& a) {
        a.initWithDuration(seconds);
        a.delta_ = delta;
        a.relative_ = true;
        return true;
    });
}
// Setting written_ to the start makes the first update see no outside movement.
void MoveBy::startWithTarget(Node* target) {
    MoveTo::startWithTarget(target);
    written_ = start_;
}
void MoveBy::update(float t) {
    if (!target_) return;
    // Example: from (0,0) with delta (100,0), t = 0.5 wrote (50,0). If another action then moves
    // the node to (50,20), start_ becomes (0,20) and t = 0.75 gives (75,20), so both movements add
    // up.
    start_ += target_->getPosition() - written_;  // moves by others since our last step
    written_ = start_ + delta_ * t;
    target_->setPosition(written_);
}
// Needs its own version, since the inherited one would build a MoveTo aimed at end_, which a
// MoveBy never sets.
MoveBy* MoveBy::clone() const { return MoveBy::create(duration_, delta_); }

// --- ScaleTo / ScaleBy ----------------------------------------------------------------------

ScaleTo* ScaleTo::create(float seconds, float scale) { return create(seconds, scale, scale); }
ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    return createWith<ScaleTo>([&](ScaleTo& a) {
        a.initWithDuration(seconds);
        a.endX_ = scaleX;
        a.endY_ = scaleY;
        return true;
    });
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // With relative_ the end values are factors: a start of 2 and a factor of 1.5 give a delta of
    // 1, ending at 3. Otherwise they are the final scales themselves.
    if (relative_) {
        deltaX_ = startX_ * endX_ - startX_;
        deltaY_ = startY_ * endY_ - startY_;
    } else {
        deltaX_ = endX_ - startX_;
        deltaY_ = endY_ - startY_;
    }
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}
ScaleTo* ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }

ScaleBy* ScaleBy::create(float seconds, float scale) { return create(seconds, scale, scale); }
ScaleBy* ScaleBy::create(float seconds, float scaleX, float scaleY) {
    return createWith<ScaleBy>([&](ScaleBy& a) {
        a.initWithDuration(seconds);
        a.endX_ = scaleX;
        a.endY_ = scaleY;
        a.relative_ = true;
        return true;
    });
}
// The base call must come first, as it reads the start scales that are copied here as the last
// written ones.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    writtenX_ = startX_;
    writtenY_ = startY_;
}
void ScaleBy::update(float t) {
    if (!target_) return;
    // Scalings by others since our last step multiply our start (a scale of 0 keeps no ratio).
    if (target_->getScaleX() != writtenX_ && writtenX_ != 0) startX_ *= target_->getScaleX() / writtenX_;
    if (target_->getScaleY() != writtenY_ && writtenY_ != 0) startY_ *= target_->getScaleY() / writtenY_;
    // The change is worked out again from startX_ instead of using deltaX_, because the start may
    // just have been rescaled. Example: start 1, factor 3, t = 0.5 wrote 2. If someone doubles
    // that to 4, the start becomes 2 and the same t gives 4.
    writtenX_ = startX_ + (startX_ * endX_ - startX_) * t;
    writtenY_ = startY_ + (startY_ * endY_ - startY_) * t;
    target_->setScale(writtenX_, writtenY_);
}
ScaleBy* ScaleBy::clone() const { return ScaleBy::create(duration_, endX_, endY_); }

// --- rotation -------------------------------------------------------------------------------

RotateTo* RotateTo::create(float seconds, float degrees) {
    return createWith<RotateTo>([&](RotateTo& a) {
        a.initWithDuration(seconds);
        a.end_ = degrees;
        return true;
    });
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Full turns are dropped first, so a node at 730 degrees starts from 10, which looks the same.
    // fmod keeps the sign, so start_ lies between -360 and 360.
    start_ = std::fmod(target->getRotation(), 360.0f);
    delta_ = end_ - start_;
    // Picks the shorter way round: from 350 to 10 the difference is -340, which becomes +20, and
    // the node ends at 370. One correction brings a difference of up to 540 degrees either way
    // into -180..180.
    if (delta_ > 180) delta_ -= 360;
    if (delta_ < -180) delta_ += 360;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}
RotateTo* RotateTo::clone() const { return RotateTo::create(duration_, end_); }

RotateBy* RotateBy::create(float seconds, float degrees) {
    return createWith<RotateBy>([&](RotateBy& a) {
        a.initWithDuration(seconds);
        a.delta_ = degrees;
        return true;
    });
}
// The angle is not reduced to one turn here, and delta_ is used as given, so 720 degrees really
// makes two turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = written_ = target->getRotation();
}
void RotateBy::update(float t) {
    if (!target_) return;
    // Adds whatever others turned the node by since our last write, so that rotation survives the
    // next one.
    start_ += target_->getRotation() - written_;
    written_ = start_ + delta_ * t;
    target_->setRotation(written_);
}
RotateBy* RotateBy::clone() const { return RotateBy::create(duration_, delta_); }

// --- jumps ----------------------------------------------------------------------------------

JumpBy* JumpBy::create(float seconds, const Vec2& delta, float height, int jumps) {
    return createWith<JumpBy>([&](JumpBy& a) {
        a.initWithDuration(seconds);
        a.delta_ = delta;
        a.height_ = height;
        // At least one jump, so that offsetAt has an arc to follow when zero or a negative count
        // is passed.
        a.jumps_ = std::max(1, jumps);
        return true;
    });
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = written_ = target->getPosition();
}
// Gives the distance from the start at t: a straight line along delta_ plus one parabola per jump.
// The factor 4 makes frac * (1 - frac) peak at 1 in the middle of a jump. With height 50 and 2
// jumps, t = 0.25 gives frac 0.5 and the full 50.
Vec2 JumpBy::offsetAt(float t) const {
    float frac = std::fmod(t * jumps_, 1.0f);
    // Without this a t past 1 would begin another hop; now only the straight part goes on.
    if (t >= 1) frac = 0;
    float y = height_ * 4 * frac * (1 - frac);
    return Vec2(delta_.x * t, delta_.y * t + y);
}
void JumpBy::update(float t) {
    if (!target_) return;
    start_ += target_->getPosition() - written_;
    written_ = start_ + offsetAt(t);
    target_->setPosition(written_);
}
JumpBy* JumpBy::clone() const { return JumpBy::create(duration_, delta_, height_, jumps_); }

// Keeps the end position instead of a delta, since the delta depends on where the node stands when
// the action starts.
JumpTo* JumpTo::create(float seconds, const Vec2& position, float height, int jumps) {
    return createWith<JumpTo>([&](JumpTo& a) {
        a.initWithDuration(seconds);
        a.end_ = position;
        a.height_ = height;
        a.jumps_ = std::max(1, jumps);
        return true;
    });
}
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Must follow the base call, which sets start_. From here offsetAt works as it does for
    // JumpBy.
    delta_ = end_ - start_;
}
// Unlike JumpBy it ignores outside moves: the path is fixed at the start, so the node lands on
// end_ even if something pushed it on the way.
void JumpTo::update(float t) {
    if (target_) target_->setPosition(start_ + offsetAt(t));
}
JumpTo* JumpTo::clone() const { return JumpTo::create(duration_, end_, height_, jumps_); }

// --- fades and tints ------------------------------------------------------------------------

FadeTo* FadeTo::create(float seconds, uint8_t opacity) {
    return createWith<FadeTo>([&](FadeTo& a) {
        a.initWithDuration(seconds);
        a.to_ = opacity;
        return true;
    });
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    // Rounds to the nearest step instead of cutting off: fading from 255 to 0, t = 0.25 gives
    // 191.25 and so 191, and t = 1 lands exactly on to_.
    if (target_) target_->setOpacity(static_cast<uint8_t>(std::lround(from_ + (to_ - from_) * t)));
}
FadeTo* FadeTo::clone() const { return FadeTo::create(duration_, to_); }

FadeIn* FadeIn::create(float seconds) {
    return createWith<FadeIn>([&](FadeIn& a) {
        a.initWithDuration(seconds);
        // Just the end value is fixed, 255 being the largest a uint8_t holds.
        a.to_ = 255;
        return true;
    });
}
FadeIn* FadeIn::clone() const { return FadeIn::create(duration_); }

FadeOut* FadeOut::create(float seconds) {
    return createWith<FadeOut>([&](FadeOut& a) {
        a.initWithDuration(seconds);
        a.to_ = 0;
        return true;
    });
}
FadeOut* FadeOut::clone() const { return FadeOut::create(duration_); }

TintTo* TintTo::create(float seconds, uint8_t r, uint8_t g, uint8_t b) {
    return createWith<TintTo>([&](TintTo& a) {
        a.initWithDuration(seconds);
        a.to_ = {r, g, b};
        return true;
    });
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}
void TintTo::update(float t) {
    if (!target_) return;
    // The subtraction is done in int, so a falling channel works: from 200 to 100 at t = 0.5 gives
    // 200 - 50 = 150. Each channel is mixed separately.
    auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
    target_->setColor({mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)});
}
TintTo* TintTo::clone() const { return TintTo::create(duration_, to_.r, to_.g, to_.b); }

// Carries a length and nothing to change on the node, which is enough to hold back the later steps
// of a Sequence.
DelayTime* DelayTime::create(float seconds) {
    return createWith<DelayTime>([&](DelayTime& a) {
        a.initWithDuration(seconds);
        return true;
    });
}
DelayTime* DelayTime::clone() const { return DelayTime::create(duration_); }

// --- instants -------------------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> function) {
    return createWith<CallFunc>([&](CallFunc& a) {
        a.function_ = std::move(function);
        return true;
    });
}
void CallFunc::execute() {
    // An empty function is allowed and does nothing; calling an empty std::function would throw.
    if (function_) function_();
}
// The clone gets a copy of the function, so pointers or references it captured still refer to the
// same objects.
CallFunc* CallFunc::clone() const { return CallFunc::create(function_); }

Show* Show::create() { return createWith<Show>([](Show&) { return true; }); }
void Show::execute() { if (target_) target_->setVisible(true); }
Show* Show::clone() const { return Show::create(); }

Hide* Hide::create() { return createWith<Hide>([](Hide&) { return true; }); }
void Hide::execute() { if (target_) target_->setVisible(false); }
Hide* Hide::clone() const { return Hide::create(); }

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return createWith<RemoveSelf>([&](RemoveSelf& a) {
        a.cleanup_ = cleanup;
        return true;
    });
}
// Taking the node out of its parent can end this action's own run, so nothing is read from target_
// after the call.
void RemoveSelf::execute() { if (target_) target_->removeFromParentAndCleanup(cleanup_); }
RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(cleanup_); }

} // namespace engine

namespace engine {

FlipX* FlipX::create(bool flipped) {
    return createWith<FlipX>([&](FlipX& a) {
        a.flipped_ = flipped;
        return true;
    });
}
// Flipping belongs to Flippable and not to Node, so the target is asked at run time. A target of
// another kind, or none, gives a null cast and is left alone. The flag is set, not toggled, so
// running it twice changes nothing more.
void FlipX::execute() {
    if (auto* f = dynamic_cast<Flippable*>(target_)) f->setFlippedX(flipped_);
}
FlipX* FlipX::clone() const { return FlipX::create(flipped_); }

FlipY* FlipY::create(bool flipped) {
    return createWith<FlipY>([&](FlipY& a) {
        a.flipped_ = flipped;
        return true;
    });
}
void FlipY::execute() {
    if (auto* f = dynamic_cast<Flippable*>(target_)) f->setFlippedY(flipped_);
}
FlipY* FlipY::clone() const { return FlipY::create(flipped_); }

} // namespace engine
