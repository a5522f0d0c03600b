#pragma once
// Frame animations: a list of sprite frames shown one after another, a cache of them by name, and
// the Animate action that plays one on a Sprite.
//
// Each frame lasts its delay units × the animation's delay per unit (seconds); the whole
// animation lasts the sum of that, times the number of loops. Frame i appears at the time its
// predecessors add up to, so the first frame shows at once and the last holds until the end.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Action.h"
#include "engine/Ref.h"
#include "engine/Value.h"

namespace engine {

class Sprite;
class SpriteFrame;

class AnimationFrame : public Ref {
public:
    // Null when `frame` is null.
    static AnimationFrame* create(SpriteFrame* frame, float delayUnits, const ValueMap& userInfo = {});
    bool init(SpriteFrame* frame, float delayUnits, const ValueMap& userInfo);

    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    void setSpriteFrame(SpriteFrame* frame);
    float getDelayUnits() const { return delayUnits_; }
    void setDelayUnits(float units) { delayUnits_ = units; }
    const ValueMap& getUserInfo() const { return userInfo_; }
    void setUserInfo(const ValueMap& info) { userInfo_ = info; }
    AnimationFrame* clone() const;

private:
    RefPtr<SpriteFrame> frame_;
    float delayUnits_ = 1;
    ValueMap userInfo_;
};

class Animation : public Ref {
public:
    // An empty animation (add frames later).
    static Animation* create();
    // One delay unit per frame; null entries are skipped.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnitSeconds = 0,
                                             unsigned loops = 1);
    static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnitSeconds,
                             unsigned loops = 1);
    bool init();
    bool initWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnitSeconds, unsigned loops);
    bool initWithAnimationFrames(const std::vector<AnimationFrame*>& frames, float delayPerUnitSeconds,
                                 unsigned loops);

    // Appends a frame of one delay unit (a null frame is ignored).
    void addSpriteFrame(SpriteFrame* frame);
    // Appends the whole of an image file as a frame; false when it cannot be loaded.
    bool addSpriteFrameWithFile(const std::string& file);
    void addFrame(AnimationFrame* frame);

    const std::vector<RefPtr<AnimationFrame>>& getFrames() const { return frames_; }
    size_t getFrameCount() const { return frames_.size(); }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    float getTotalDelayUnits() const { return totalDelayUnits_; }
    // Seconds of one pass: total delay units × delay per unit.
    float getDuration() const { return totalDelayUnits_ * delayPerUnit_; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    // Whether the sprite gets its frame of before the animation back when the animation stops.
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }

    Animation* clone() const;

private:
    std::vector<RefPtr<AnimationFrame>> frames_;
    float delayPerUnit_ = 0;
    float totalDelayUnits_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

// Animations by name, shared by the whole game.
class AnimationCache {
public:
    static AnimationCache* getInstance();

    // Stores (and retains) `animation` under `name`, replacing any animation of that name.
    void addAnimation(Animation* animation, const std::string& name);
    // Null when no animation has the name.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAllAnimations() { animations_.clear(); }
    size_t getAnimationCount() const { return animations_.size(); }

private:
    AnimationCache() = default;
    std::unordered_map<std::string, RefPtr<Animation>> animations_;
};

// Plays an animation on a Sprite target (other targets are left alone): shows each frame from its
// start time on; after the last loop the last frame stays, or the sprite's earlier frame comes
// back when the animation asks for that. Repeats cleanly under Repeat and RepeatForever.
class Animate : public ActionInterval {
public:
    // Null when `animation` is null.
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animate* clone() const override;

    Animation* getAnimation() const { return animation_.get(); }
    // Index of the frame shown last, -1 before the first.
    int getCurrentFrameIndex() const { return currentFrame_; }

private:
    RefPtr<Animation> animation_;
    std::vector<float> startTimes_;  // of each frame, as a fraction of one loop
    RefPtr<SpriteFrame> originalFrame_;
    Sprite* sprite_ = nullptr;  // the target, when it is a sprite
    int nextFrame_ = 0;
    int currentFrame_ = -1;
    unsigned executedLoops_ = 0;
};

} // namespace engine
