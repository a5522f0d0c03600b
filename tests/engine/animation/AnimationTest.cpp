// Frame animations, the animation cache and the Animate action.

#include <gtest/gtest.h>

#include "support/EffectsFixture.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

// Plays short sprite-frame animations in a stepped scene and checks which frame is showing at
// chosen moments, then how cloning and the name cache treat animations. SetUp loads four frames:
// red, green and blue make up the animations, and body is what a sprite wears before one runs. A
// timed test adds a sprite, runs an action, calls step() once for the frame that takes no time,
// and then moves along the action's clock with stepTo. That order matters, because framesDone
// counts from after the timeless step.
class FrameAnimation : public bq::test::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        red = frame("fxtest_red.png");
        green = frame("fxtest_green.png");
        blue = frame("fxtest_blue.png");
        body = frame("fxtest_body.png");
        // A fatal failure in SetUp makes gtest skip the test body, so no test builds an animation
        // from a null frame.
        ASSERT_TRUE(red && green && blue && body);
    }

    // red for 1 unit, green for 2, blue for 1; 0.1 s per unit: red at 0, green at 0.1, blue at 0.3.
    Animation* redGreenGreenBlue(unsigned loops = 1) {
        return Animation::create({AnimationFrame::create(red, 1), AnimationFrame::create(green, 2),
                                  AnimationFrame::create(blue, 1)},
                                 0.1f, loops);
    }

    // The sprite starts on body, which no animation here contains, so both a change of frame and a
    // return to the original can be told apart. It joins the scene because actions wait until
    // their node is in one.
    Sprite* sprite() {
        Sprite* s = Sprite::createWithSpriteFrame(body);
        scene->addChild(s);
        return s;
    }

    // Steps to `frames` sixtieths of a second after the action's first (timeless) frame.
    void stepTo(int frames) {
        // Steps only the difference: stepTo(3) then stepTo(9) advances 3 and then 6 frames.
        // Targets must therefore not decrease within a test.
        step(frames - framesDone);
        framesDone = frames;
    }

    SpriteFrame *red = nullptr, *green = nullptr, *blue = nullptr, *body = nullptr;
    int framesDone = 0;
};

struct Shown {
    int frame;  // sixtieths of a second since the action started
    const char* name;
};

TEST_F(FrameAnimation, AnimateShowsEachFrameFromItsStartTime) {  // [Engine][Animation]
    Animation* animation = redGreenGreenBlue();
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 4);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.4f);
    Sprite* s = sprite();
    auto* animate = Animate::create(animation);
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
    s->runAction(animate);
    step();  // the action's first frame takes no time: red at once
    EXPECT_EQ(s->getSpriteFrame(), red);
    EXPECT_EQ(s->getContentSize(), Size(16, 16)) << "8 px at content scale 0.5";

    // In sixtieths, red starts at 0, green at 6 and blue at 18, and the animation ends at 24. Each
    // sample lies at least 3 frames from a change, so rounding of the summed frame times cannot
    // tip a result.
    const Shown expected[] = {{3, "fxtest_red.png"},    {9, "fxtest_green.png"}, {15, "fxtest_green.png"},
                              {21, "fxtest_blue.png"},  {30, "fxtest_blue.png"}};
    for (const Shown& e : expected) {
        stepTo(e.frame);
        // This compares pointers, so it relies on frame() returning the same object for a name as
        // SetUp got.
        EXPECT_EQ(s->getSpriteFrame(), frame(e.name)) << "at " << e.frame << "/60 s";
    }
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u) << "done after 0.4 s";
    EXPECT_EQ(s->getSpriteFrame(), blue) << "the last frame stays";
}

TEST_F(FrameAnimation, RepeatForeverStartsEveryPassAtTheFirstFrame) {  // [Engine][Animation]
    Sprite* s = sprite();
    s->runAction(RepeatForever::create(Animate::create(redGreenGreenBlue())));
    step();
    // Pass n starts at 0.4 n s (24 n frames).
    const Shown expected[] = {{21, "fxtest_blue.png"}, {27, "fxtest_red.png"},  {33, "fxtest_green.png"},
                              {45, "fxtest_blue.png"}, {51, "fxtest_red.png"},  {243, "fxtest_red.png"},
                              {249, "fxtest_green.png"}, {261, "fxtest_blue.png"}};
    // Frame 27 is 3 into pass 1, so red; frame 243 is 3 into pass 10 (10 × 24 = 240), also red.
    // The late samples would expose time lost or gained at each wrap.
    for (const Shown& e : expected) {
        stepTo(e.frame);
        EXPECT_EQ(s->getSpriteFrame(), frame(e.name)) << "at " << e.frame << "/60 s";
    }
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
}

TEST_F(FrameAnimation, LoopsOfTheAnimationAndRestoringTheOriginalFrame) {  // [Engine][Animation]
    Animation* animation = redGreenGreenBlue(2);
    animation->setRestoreOriginalFrame(true);
    Sprite* s = sprite();
    auto* animate = Animate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
    bool after = false;
    s->runAction(Sequence::create({animate, CallFunc::create([&] { after = true; })}));
    step();
    const Shown expected[] = {{21, "fxtest_blue.png"}, {27, "fxtest_red.png"}, {45, "fxtest_blue.png"}};
    for (const Shown& e : expected) {
        stepTo(e.frame);
        EXPECT_EQ(s->getSpriteFrame(), frame(e.name)) << "at " << e.frame << "/60 s";
    }
    EXPECT_FALSE(after);
    // Two loops of 24 frames end at 48, so 49 is just past the end, while the last sample at 45
    // was still 21 frames into the second loop.
    stepTo(49);
    EXPECT_TRUE(after) << "what follows starts after both loops";
    EXPECT_EQ(s->getSpriteFrame(), body) << "the sprite's own frame comes back";
    EXPECT_EQ(s->getContentSize(), Size(40, 32));
}

TEST_F(FrameAnimation, NonSpriteTargetsAndEmptyAnimationsAreLeftAlone) {  // [Engine][Animation]
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(Animate::create(redGreenGreenBlue()));
    Sprite* s = sprite();
    s->runAction(Animate::create(Animation::createWithSpriteFrames({}, 0.1f)));
    // 30 steps outlast the 24 frames of the animation on the plain node, so its action has ended
    // although there was no sprite frame to set.
    step(30);
    EXPECT_EQ(s->getSpriteFrame(), body);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(FrameAnimation, SpriteFrameListsSkipMissingFramesAndClonesPlayAlike) {  // [Engine][Animation]
    Animation* animation = Animation::createWithSpriteFrames({red, nullptr, blue}, 0.05f);
    ASSERT_EQ(animation->getFrameCount(), 2u);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.1f);
    Animation* copy = animation->clone();
    // Were the timing shared, the copy would now last 2 s instead of 0.1 s.
    animation->setDelayPerUnit(1);  // the copy keeps its own timing
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.1f);
    Sprite* s = sprite();
    s->runAction(Animate::create(copy)->clone());
    step();
    // With the null entry dropped, blue starts at 0.05 s, which is frame 3. Had it kept a slot,
    // blue would start only at frame 6.
    stepTo(4);
    EXPECT_EQ(s->getSpriteFrame(), blue);
}

TEST_F(FrameAnimation, CacheKeepsAnimationsByNameUntilRemoved) {  // [Engine][Animation]
    AnimationCache* cache = AnimationCache::getInstance();
    cache->addAnimation(redGreenGreenBlue(), "fxtest_walk");
    cache->addAnimation(Animation::createWithSpriteFrames({red, green}, 0.2f), "fxtest_blink");
    step();  // the autorelease pool drains: the cache alone keeps them
    Animation* walk = cache->getAnimation("fxtest_walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getFrameCount(), 3u);
    ASSERT_NE(cache->getAnimation("fxtest_blink"), nullptr);
    EXPECT_FLOAT_EQ(cache->getAnimation("fxtest_blink")->getDuration(), 0.4f);
    EXPECT_EQ(cache->getAnimation("fxtest_nothing"), nullptr);

    // The test holds no reference of its own to the old animation, so `walk` must not be used from
    // here on; the checks below look the name up again.
    cache->addAnimation(Animation::createWithSpriteFrames({blue}, 0.5f), "fxtest_walk");  // replaces
    EXPECT_EQ(cache->getAnimation("fxtest_walk")->getFrameCount(), 1u);

    cache->removeAnimation("fxtest_walk");
    EXPECT_EQ(cache->getAnimation("fxtest_walk"), nullptr);
    EXPECT_NE(cache->getAnimation("fxtest_blink"), nullptr);
    // The cache is a shared instance, so both names are taken out before the test ends.
    cache->removeAnimation("fxtest_blink");
    cache->removeAnimation("fxtest_blink");  // removing twice is harmless
    EXPECT_EQ(cache->getAnimation("fxtest_blink"), nullptr);
}

} // namespace
