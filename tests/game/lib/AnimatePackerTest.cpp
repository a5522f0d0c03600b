// Frame animations loaded from a definition file into the animation cache, played plain or
// mirrored, and freed again.
#include "Lib/AnimatePacker.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "support/EngineFixture.h"
#include "support/SavedResourcePaths.h"

namespace bq::test {
namespace {

// Runs the packer against a small definition file and its sheet. Loading fills three places: the
// engine's sprite frame cache, its animation cache and the packer's own definitions, which hold
// the delay and the mirroring. The tests follow a name through all three, play the resulting
// actions on real sprites, and check that freeing empties them again. The last two tests feed the
// XML reader and the sequence builder directly, without loading the file.
class AnimatePackerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        files = engine::FileUtils::getInstance();
        // The definition file and its sheet: a resource root of their own among the fixtures.
        files->setResourceRoot(std::string(BQ_FIXTURES_DIR) + "/packer");
        // savedPaths is built together with the fixture object, before this function changes the
        // root and the search paths; TearDown restores them through it.
        files->setSearchPaths({"anims"});
        // The reset comes before getInstance, so the pointer kept for the test is fetched after
        // it.
        AnimatePacker::resetForTests();
        packer = AnimatePacker::getInstance();
    }
    void TearDown() override {
        // Frames and animations sit in the engine's shared caches, so they are freed through the
        // packer before it is reset and while the paths still lead to the fixtures. This also runs
        // after tests that never loaded the file or already freed it, so freeing must tolerate
        // both.
        packer->freeAnimations("anim_spin.xml");
        AnimatePacker::resetForTests();
        savedPaths.restore();
        EngineFixture::TearDown();
    }
    // A sprite on the scene running `action` to its end.
    engine::Sprite* play(engine::Action* action, float seconds) {
        // The first frame comes from the cache, so loadAnimations must have run before. The sprite
        // stays on the scene afterwards, which lets the caller read its flip state and frame;
        // `seconds` has to exceed the action's duration.
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("spin_0.png");
        scene->addChild(sprite);
        sprite->runAction(action);
        stepFor(seconds);
        return sprite;
    }
    engine::FileUtils* files = nullptr;
    SavedResourcePaths savedPaths;
    AnimatePacker* packer = nullptr;
};

TEST_F(AnimatePackerTest, LoadsFramesAndTwoAnimations) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // Proves that no earlier test left the sheet in the cache; otherwise the check after loading
    // would show nothing.
    ASSERT_EQ(frames->getSpriteFrameByName("spin_3.png"), nullptr);
    packer->loadAnimations("anim_spin.xml");
    EXPECT_NE(frames->getSpriteFrameByName("spin_3.png"), nullptr);

    engine::AnimationCache* cache = engine::AnimationCache::getInstance();
    engine::Animation* slow = cache->getAnimation("spin_slow");
    engine::Animation* fast = cache->getAnimation("spin_fast");
    ASSERT_NE(slow, nullptr);
    ASSERT_NE(fast, nullptr);
    EXPECT_EQ(slow->getFrameCount(), 5u);
    EXPECT_FLOAT_EQ(slow->getDuration(), 0.5f);
    // Five frames at the defined delay of 0.05 s give 0.25 s; the slow one takes 0.1 s a frame.
    EXPECT_FLOAT_EQ(fast->getDuration(), 0.25f);
    EXPECT_EQ(slow->getLoops(), 1u);
    // The fast animation begins with the sheet's last frame, so frames follow the order in the
    // definition and not that of the sheet.
    EXPECT_EQ(fast->getFrames()[0]->getSpriteFrame(), frames->getSpriteFrameByName("spin_4.png"));

    const AnimateStruct* definition = packer->getDefinition("spin_fast");
    ASSERT_NE(definition, nullptr);
    EXPECT_FLOAT_EQ(definition->delay, 0.05f);
    EXPECT_FALSE(definition->flipX);
    EXPECT_TRUE(definition->flipY);
    EXPECT_FALSE(packer->getDefinition("spin_slow")->flipX);  // "TRUE" is not "true"
    EXPECT_EQ(packer->getDefinition("spin_slow")->spriteFrames.size(), 5u);

    engine::Animate* animate = packer->getAnimate("spin_slow");
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.5f);
    EXPECT_EQ(packer->getAnimate("nothing"), nullptr);
    EXPECT_EQ(packer->getSequence("nothing"), nullptr);
}

TEST_F(AnimatePackerTest, SequenceMirrorsAsDefinedAndAnimateDoesNot) {
    packer->loadAnimations("anim_spin.xml");
    engine::Sprite* mirrored = play(packer->getSequence("spin_fast"), 0.4f);
    EXPECT_TRUE(mirrored->isFlippedY());
    EXPECT_FALSE(mirrored->isFlippedX());
    // This is the frame the sprite was created with, although the animation itself starts on
    // spin_4.
    EXPECT_EQ(mirrored->getSpriteFrame(), engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("spin_0.png"));

    engine::Sprite* plain = play(packer->getAnimate("spin_fast"), 0.4f);
    EXPECT_FALSE(plain->isFlippedY());
    EXPECT_FALSE(plain->isFlippedX());

    engine::Sprite* slow = play(packer->getSequence("spin_slow"), 0.6f);
    EXPECT_FALSE(slow->isFlippedX());
}

TEST_F(AnimatePackerTest, AnimationWithoutDefinitionGetsAPlainOne) {
    packer->loadAnimations("anim_spin.xml");
    // The same animation is cached under a second name that the packer has not read from any file.
    // The mirroring defined for spin_fast must not come along with it.
    engine::AnimationCache::getInstance()->addAnimation(engine::AnimationCache::getInstance()->getAnimation("spin_fast"),
                                                        "borrowed");
    engine::Sequence* sequence = packer->getSequence("borrowed");
    ASSERT_NE(sequence, nullptr);
    // Asked only after getSequence, which is the call that has to supply the missing definition.
    const AnimateStruct* definition = packer->getDefinition("borrowed");
    ASSERT_NE(definition, nullptr);
    EXPECT_FALSE(definition->flipY);
    engine::Sprite* sprite = play(sequence, 0.4f);
    EXPECT_FALSE(sprite->isFlippedY());
    // No definition file lists this name, so the freeing in TearDown cannot be relied on for it
    // and the test removes it from the shared cache itself.
    engine::AnimationCache::getInstance()->removeAnimation("borrowed");
}

TEST_F(AnimatePackerTest, FreeingRemovesFramesAndAnimations) {
    packer->loadAnimations("anim_spin.xml");
    packer->freeAnimations("anim_spin.xml");
    for (const char* frame : {"spin_0.png", "spin_4.png"}) {
        EXPECT_EQ(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame), nullptr) << frame;
    }
    EXPECT_EQ(engine::AnimationCache::getInstance()->getAnimation("spin_slow"), nullptr);
    EXPECT_EQ(engine::AnimationCache::getInstance()->getAnimation("spin_fast"), nullptr);
    // The definition must go along with the cached animation, and getAnimate then answers null as
    // it does for an unknown name.
    EXPECT_EQ(packer->getDefinition("spin_slow"), nullptr);
    EXPECT_EQ(packer->getAnimate("spin_slow"), nullptr);
    // Loading again works.
    packer->loadAnimations("anim_spin.xml");
    EXPECT_NE(packer->getAnimate("spin_slow"), nullptr);
}

TEST_F(AnimatePackerTest, MissingOrBrokenFileChangesNothing) {
    // Counting both caches before and after catches any stray entry, whatever its name.
    size_t animations = engine::AnimationCache::getInstance()->getAnimationCount();
    size_t frames = engine::SpriteFrameCache::getInstance()->getSpriteFrameCount();
    packer->loadAnimations("no_such_file.xml");
    packer->freeAnimations("no_such_file.xml");
    packer->freeAnimations("never_loaded.xml");
    AnimateSaxDelegator broken;
    engine::SaxParser parser;
    parser.setDelegator(&broken);
    // The text stops inside the animation element. The parser reports failure, and the half-read
    // animation x must not reach the list.
    EXPECT_FALSE(parser.parseText("<root><animation><name>x</name>"));
    EXPECT_TRUE(broken.animates.empty());
    EXPECT_EQ(engine::AnimationCache::getInstance()->getAnimationCount(), animations);
    EXPECT_EQ(engine::SpriteFrameCache::getInstance()->getSpriteFrameCount(), frames);
}

TEST_F(AnimatePackerTest, ReaderTakesRecognisedElementsWhereverTheyStand) {
    AnimateSaxDelegator reader;
    engine::SaxParser parser;
    parser.setDelegator(&reader);
    // A name outside an animation is dropped, while a plist counts at either place and an
    // animation may be nested deeper. Loose text and the unknown note element are skipped without
    // disturbing the frames around them.
    ASSERT_TRUE(parser.parseText(
        "<a><name>orphan</name><plist>one.plist</plist><b><animation>loose text<name>first</name>"
        "<delay>0.25</delay><flipX>true</flipX><spriteFrame>f1</spriteFrame><note>skip</note>"
        "<spriteFrame>f2</spriteFrame></animation></b><plist>two.plist</plist>"
        "<animation><name>second</name><flipY>yes</flipY></animation></a>"));
    EXPECT_EQ(reader.plists, (std::vector<std::string>{"one.plist", "two.plist"}));
    ASSERT_EQ(reader.animates.size(), 2u);
    EXPECT_EQ(reader.animates[0].name, "first");
    EXPECT_FLOAT_EQ(reader.animates[0].delay, 0.25f);
    EXPECT_TRUE(reader.animates[0].flipX);
    EXPECT_EQ(reader.animates[0].spriteFrames, (std::vector<std::string>{"f1", "f2"}));
    EXPECT_EQ(reader.animates[1].name, "second");
    // Only the exact word "true" sets a flip, so "yes" leaves it off.
    EXPECT_FALSE(reader.animates[1].flipY);
    // The second animation gives no delay and must get 0, not the 0.25 of the one before it.
    EXPECT_FLOAT_EQ(reader.animates[1].delay, 0.0f);
}

TEST_F(AnimatePackerTest, SequencesNestPairwise) {
    std::vector<std::string> order;
    // The callbacks write to the local `order`, so they must all have fired before the test
    // returns; the last is due at 0.5 s and the steps below reach 0.65 s.
    auto mark = [&order](const char* name) { return engine::CallFunc::create([&order, name] { order.push_back(name); }); };
    engine::FiniteTimeAction* chained = AnimatePacker::createSequence(
        {mark("a"), engine::DelayTime::create(0.2f), mark("b"), engine::DelayTime::create(0.3f), mark("c")});
    // Callbacks take no time, so only the delays add up: 0.2 + 0.3.
    EXPECT_FLOAT_EQ(chained->getDuration(), 0.5f);
    auto* outer = dynamic_cast<engine::Sequence*>(chained);
    ASSERT_NE(outer, nullptr);

    // The second form takes the actions as separate arguments and ends the list with nullptr.
    engine::FiniteTimeAction* listed =
        AnimatePacker::createSequence(mark("d"), engine::DelayTime::create(0.1f), mark("e"), nullptr);
    EXPECT_FLOAT_EQ(listed->getDuration(), 0.1f);

    engine::Node* node = engine::Node::create();
    scene->addChild(node);
    node->runAction(chained);
    node->runAction(listed);
    stepFor(0.25f);
    // Both sequences run side by side on one node: a and d fire at the start, in the order they
    // were added, e at 0.1 s and b at 0.2 s. Only c is still waiting.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "d", "e", "b"}));
    stepFor(0.4f);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "d", "e", "b", "c"}));
}

} // namespace
} // namespace bq::test
