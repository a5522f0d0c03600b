/*
 * Describes frame animations and plays them on sprites. An Animation is a list of frames, each
 * with a delay in units, plus the seconds per unit and a loop count; AnimationCache keeps such
 * objects by name. Animate turns one into an interval action: it works out once at which fraction
 * of a loop each frame begins, and update then moves forward through that table. The Animation
 * itself is not changed by playing, so several actions can share it.
 */
#include "engine/Animation.h"

#include <cmath>

#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

// --- AnimationFrame ----------------------------------------------------------------------------

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits, const ValueMap& userInfo) {
    return createAndInit<AnimationFrame>(frame, delayUnits, userInfo);
}

bool AnimationFrame::init(SpriteFrame* frame, float delayUnits, const ValueMap& userInfo) {
    // A frame without a picture is refused before any member changes.
    if (!frame) return false;
    frame_ = frame;
    delayUnits_ = delayUnits;
    userInfo_ = userInfo;
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    // Null is ignored, so a frame that passed init keeps a picture.
    if (frame) frame_ = frame;
}

// The copy has its own delay and user info but uses the same SpriteFrame.
AnimationFrame* AnimationFrame::clone() const { return create(frame_.get(), delayUnits_, userInfo_); }

// --- Animation ---------------------------------------------------------------------------------

Animation* Animation::create() { return createAndInit<Animation>(); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnitSeconds,
                                             unsigned loops) {
    return createWith<Animation>([&](Animation& animation) {
        animation.initWithSpriteFrames(frames, delayPerUnitSeconds, loops);
        return true;
    });
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnitSeconds, unsigned loops) {
    return createWith<Animation>([&](Animation& animation) {
        animation.initWithAnimationFrames(frames, delayPerUnitSeconds, loops);
        return true;
    });
}

bool Animation::init() { return true; }

bool Animation::initWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnitSeconds,
                                     unsigned loops) {
    delayPerUnit_ = delayPerUnitSeconds;
    loops_ = loops;
    for (SpriteFrame* frame : frames) addSpriteFrame(frame);
    return true;
}

bool Animation::initWithAnimationFrames(const std::vector<AnimationFrame*>& frames, float delayPerUnitSeconds,
                                        unsigned loops) {
    delayPerUnit_ = delayPerUnitSeconds;
    loops_ = loops;
    for (AnimationFrame* frame : frames) addFrame(frame);
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    // Plain sprite frames last one unit each. For a null frame creation fails, and it is left out.
    if (AnimationFrame* animationFrame = AnimationFrame::create(frame, 1)) addFrame(animationFrame);
}

bool Animation::addSpriteFrameWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    addSpriteFrame(SpriteFrame::createWithTexture(texture));
    return true;
}

// Adding through here keeps totalDelayUnits_ equal to the sum of the frames' delays, which Animate
// divides by.
void Animation::addFrame(AnimationFrame* frame) {
    if (!frame || !frame->getSpriteFrame()) return;
    frames_.emplace_back(frame);
    totalDelayUnits_ += frame->getDelayUnits();
}

Animation* Animation::clone() const {
    auto* copy = Animation::create();
    // Frames are cloned so that delays can be changed in one copy alone. addFrame also builds up
    // the copy's total, which is why that is not copied below.
    for (const auto& frame : frames_) copy->addFrame(frame->clone());
    copy->delayPerUnit_ = delayPerUnit_;
    copy->loops_ = loops_;
    copy->restoreOriginalFrame_ = restoreOriginalFrame_;
    return copy;
}

// --- AnimationCache ----------------------------------------------------------------------------

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache cache;
    return &cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // An existing animation under the same name is replaced.
    animations_[name] = animation;
}

// Gives null for an unknown name. Callers get the cached object itself, so a change to it is seen
// by later callers; clone it first to alter it.
Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) { animations_.erase(name); }

// --- Animate -----------------------------------------------------------------------------------

Animate* Animate::create(Animation* animation) {
    return createWith<Animate>([&](Animate& animate) { return animate.initWithAnimation(animation); });
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) return false;
    animation_ = animation;
    // A loop count of 0 is played once.
    unsigned loops = animation->getLoops() ? animation->getLoops() : 1;
    initWithDuration(animation->getDuration() * float(loops));
    startTimes_.clear();
    float units = 0, total = animation->getTotalDelayUnits();
    for (const auto& frame : animation->getFrames()) {
        // Stores where each frame begins as a fraction of one loop: delays 1, 1 and 2 give 0, 0.25
        // and 0.5. If all delays are 0, each frame begins at 0 and the last one stays on show.
        startTimes_.push_back(total > 0 ? units / total : 0);
        units += frame->getDelayUnits();
    }
    return true;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // For a target that is not a sprite this is null, and update then does nothing while the
    // action's time still runs.
    sprite_ = dynamic_cast<Sprite*>(target);
    // Kept only if the animation asks for it; stop takes a null here as the sign to leave the last
    // frame in place.
    originalFrame_ = sprite_ && animation_->getRestoreOriginalFrame() ? sprite_->getSpriteFrame() : nullptr;
    nextFrame_ = 0;
    currentFrame_ = -1;
    executedLoops_ = 0;
}

void Animate::update(float t) {
    if (!sprite_ || startTimes_.empty()) return;
    // Finds the loop and the place in it: 2 loops at t = 0.625 give 1.25, so loop 1 at 0.25. A new
    // loop begins again at frame 0. The final t = 1 is left as it is, because fmod would turn it
    // into 0 and the last frames could be missed.
    if (t < 1) {
        unsigned loops = animation_->getLoops() ? animation_->getLoops() : 1;
        t *= float(loops);
        auto loop = static_cast<unsigned>(t);
        if (loop > executedLoops_) {
            nextFrame_ = 0;
            executedLoops_ = loop;
        }
        t = std::fmod(t, 1.0f);
    }
    const auto& frames = animation_->getFrames();
    // Catches up on the frames that are due since the last call. After a long pause several are
    // set in a row and the newest one stays visible; if none is due, the sprite is not touched.
    for (size_t i = size_t(nextFrame_); i < frames.size() && startTimes_[i] <= t; ++i) {
        sprite_->setSpriteFrame(frames[i]->getSpriteFrame());
        currentFrame_ = int(i);
        nextFrame_ = int(i) + 1;
    }
}

void Animate::stop() {
    if (sprite_ && originalFrame_) sprite_->setSpriteFrame(originalFrame_.get());
    // Clearing both pointers makes a second stop harmless to the sprite and lets go of the stored
    // frame.
    sprite_ = nullptr;
    originalFrame_ = nullptr;
    ActionInterval::stop();
}

// Both actions use the same Animation, but each has its own place in it.
Animate* Animate::clone() const { return create(animation_.get()); }

} // namespace engine
