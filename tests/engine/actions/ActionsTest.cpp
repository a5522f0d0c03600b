// [Engine][Actions] timing, leftover time and easing.
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>

#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Easing.h"
#include "engine/Node.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Actions : public bq::test::EngineFixture {
protected:
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
};

TEST_F(Actions, SequenceOfFiveStepsAtSevenFramesPerSecondEndsAtHalfASecond) {
    director->setAnimationInterval(1.0f / 7);
    Node* node = addNode();
    std::vector<FiniteTimeAction*> steps;
    for (int i = 0; i < 5; ++i) steps.push_back(MoveBy::create(0.1f, {10, 0}));
    // What follows the five steps starts with the time they left over: 4/7 s − 0.5 s.
    node->runAction(Sequence::create({Sequence::create(steps), MoveBy::create(1.0f, {0, 70})}));
    director->stepFrame();  // the frame the action starts on consumes no time
    director->stepFrames(3);
    EXPECT_LT(node->getPositionX(), 50);
    director->stepFrame();
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);
    EXPECT_NEAR(node->getPositionY(), (4.0 / 7 - 0.5) * 70, 1e-3);
}

TEST_F(Actions, LeftoverTimeCarriesIntoTheNextStep) {
    director->setAnimationInterval(0.25f);
    Node* node = addNode();
    node->runAction(Sequence::create({MoveBy::create(0.1f, {10, 0}), MoveBy::create(1.0f, {0, 100})}));
    director->stepFrame();
    director->stepFrame();  // 0.25 s: 0.1 for the first, 0.15 into the second
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    EXPECT_NEAR(node->getPositionY(), 15, 1e-3);
}

TEST_F(Actions, RepeatForeverInsideASequenceNeverEnds) {
    Node* node = addNode();
    bool after = false;
    node->runAction(Sequence::create({RepeatForever::create(RotateBy::create(0.1f, 90)),
                                      CallFunc::create([&] { after = true; })}));
    step(600);
    EXPECT_FALSE(after);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(Actions, RepeatRunsItsCountAndSpawnEndsWithTheLongest) {
    Node* node = addNode();
    node->runAction(Repeat::create(MoveBy::create(0.5f, {1, 0}), 3));
    node->runAction(Spawn::create({ScaleTo::create(0.5f, 2), FadeTo::create(1.0f, 0)}));
    step(1);
    stepFor(0.5f);
    EXPECT_FLOAT_EQ(node->getScale(), 2);
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    stepFor(1.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 3);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, RemoveSelfInASequenceDestroysTheNodeSafely) {
    Node* node = addNode();
    int calls = 0;
    node->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(),
                                      CallFunc::create([&] { ++calls; })}));
    stepFor(0.5f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(calls, 0);  // removal with cleanup stops the rest of the sequence
}

TEST_F(Actions, ActionsWaitUntilTheNodeEntersTheScene) {
    RefPtr<Node> node(Node::create());
    node->runAction(MoveTo::create(0.5f, {100, 0}));
    stepFor(1.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    scene->addChild(node);
    step(1);
    stepFor(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
}

TEST_F(Actions, EasedMoveFollowsTheCurve) {
    Node* node = addNode();
    node->runAction(EaseSineOut::create(MoveTo::create(1.0f, {100, 0})));
    step(1);
    stepFor(0.5f);
    EXPECT_NEAR(node->getPositionX(), 100 * std::sin(3.14159265f / 4), 0.05);
    stepFor(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
}

// Relative actions apply the change since their last step, so several on one node add up.
TEST_F(Actions, RelativeActionsRunningTogetherAddUp) {
    struct Case {
        const char* what;
        std::function<void(Node*)> run;
        Vec2 position;
        float rotation, scale;
    };
    const Case cases[] = {
        {"a spawn of two moves ends at their sum",
         [](Node* n) { n->runAction(Spawn::create({MoveBy::create(1, {100, 0}), MoveBy::create(1, {30, 50})})); },
         {130, 50}, 0, 1},
        {"two moves of different lengths run apart",
         [](Node* n) {
             n->runAction(MoveBy::create(0.5f, {100, 0}));
             n->runAction(MoveBy::create(1, {40, -20}));
         },
         {140, -20}, 0, 1},
        {"an eased move that overshoots and a plain one",
         [](Node* n) {
             n->runAction(EaseElasticOut::create(MoveBy::create(0.8f, {0, 200})));
             n->runAction(MoveBy::create(1, {0, 10}));
         },
         {0, 210}, 0, 1},
        {"two rotations", [](Node* n) { n->runAction(Spawn::create({RotateBy::create(1, 90), RotateBy::create(0.5f, -30)})); },
         {0, 0}, 60, 1},
        {"two scalings multiply",
         [](Node* n) {
             n->runAction(ScaleBy::create(1, 2));
             n->runAction(ScaleBy::create(0.7f, 3));
         },
         {0, 0}, 0, 6},
        {"a jump and a move", [](Node* n) { n->runAction(Spawn::create({JumpBy::create(1, {100, 0}, 50, 2), MoveBy::create(1, {0, 30})})); },
         {100, 30}, 0, 1},
        {"a jump to a place lands there whatever moves it meanwhile",
         [](Node* n) { n->runAction(Spawn::create({JumpTo::create(1, {100, 0}, 50, 1), MoveBy::create(0.5f, {0, 30})})); },
         {100, 0}, 0, 1},
        {"a repeated move and a move",
         [](Node* n) {
             n->runAction(Repeat::create(MoveBy::create(0.25f, {10, 0}), 4));
             n->runAction(MoveBy::create(1, {5, 5}));
         },
         {45, 5}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = addNode();
        c.run(node);
        step(1);
        stepFor(1.5f);
        EXPECT_NEAR(node->getPositionX(), c.position.x, 1e-3);
        EXPECT_NEAR(node->getPositionY(), c.position.y, 1e-3);
        EXPECT_NEAR(node->getRotation(), c.rotation, 1e-3);
        EXPECT_NEAR(node->getScale(), c.scale, 1e-4);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        node->removeFromParent();
    }
}

TEST_F(Actions, RelativeMoveKeepsWhatElseMovedTheNodeMeanwhile) {
    Node* node = addNode();
    node->runAction(MoveBy::create(1, {100, 0}));
    step(1);
    stepFor(0.5f);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3) << "half-way";
    node->setPosition(node->getPosition() + Vec2(0, 400));  // a drag, a physics step...
    stepFor(0.5f);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 400, 1e-3);
}

// Every node of this kind is made in the same storage, as an allocator may hand the memory of
// a node just freed to the next one made.
class SameAddressNode : public Node {
public:
    static void* operator new(size_t size) {
        EXPECT_LE(size, sizeof storage_);
        return storage_;
    }
    static void operator delete(void*) {}
    static SameAddressNode* create() { return createAndInit<SameAddressNode>(); }

private:
    alignas(std::max_align_t) static inline unsigned char storage_[sizeof(Node) + 256];
};

// A node freed by an action while the frame's actions run, and a new node made at its address
// in the same step: the new node's actions start on the next frame, behind those already
// running, and are not paused because the old node was. (They took over the old node's place in
// the order and its pause, so what ran first depended on where the allocator put things.)
TEST_F(Actions, ANodeMadeWhereAFreedOneWasStartsAfresh) {
    for (const bool oldNodeWasPaused : {false, true}) {
        SCOPED_TRACE(oldNodeWasPaused ? "the freed node was paused" : "the freed node was running");
        std::string ran;
        SameAddressNode* old = SameAddressNode::create();
        old->retain();
        scene->addChild(old);
        old->runAction(RepeatForever::create(Sequence::create({DelayTime::create(1.0f / 60), CallFunc::create([&] { ran += 'o'; })})));
        if (oldNodeWasPaused) old->pause();
        step();  // the frame's pool lets go of the new nodes: releasing `old` below is its end
        Node* replacer = addNode();
        replacer->runAction(CallFunc::create([&] {
            old->removeFromParent();
            old->release();  // the last reference: freed here, mid-step
            SameAddressNode* fresh = SameAddressNode::create();
            ASSERT_EQ(static_cast<void*>(fresh), static_cast<void*>(old));
            scene->addChild(fresh);
            fresh->runAction(RepeatForever::create(Sequence::create({DelayTime::create(1.0f / 60), CallFunc::create([&] { ran += 'f'; })})));
        }));
        Node* later = addNode();
        later->runAction(RepeatForever::create(Sequence::create({DelayTime::create(1.0f / 60), CallFunc::create([&] { ran += 'l'; })})));
        step(5);
        // The step the replacement happens in, then every frame the later node first, the new one after it.
        EXPECT_EQ(ran.substr(ran.size() - 6), "lflflf") << ran;
        scene->removeAllChildren();
    }
}

struct CurveCase {
    const char* name;
    float (*curve)(float);
    float mid;  // value at t = 0.5
};

float elasticOut03(float t) { return easing::elasticOut(t, 0.3f); }
float elasticIn03(float t) { return easing::elasticIn(t, 0.3f); }
float elasticInOut03(float t) { return easing::elasticInOut(t, 0.3f); }
float easeIn2(float t) { return easing::easeIn(t, 2); }
float easeOut07(float t) { return easing::easeOut(t, 0.7f); }

TEST(EngineEasing, EveryCurveStartsAtZeroEndsAtOneAndHasItsMidValue) {
    const CurveCase cases[] = {
        {"linear", easing::linear, 0.5f},
        {"sineIn", easing::sineIn, 1 - std::cos(3.14159265f / 4)},
        {"sineOut", easing::sineOut, std::sin(3.14159265f / 4)},
        {"sineInOut", easing::sineInOut, 0.5f},
        {"exponentialIn", easing::exponentialIn, 0.03125f},
        {"exponentialOut", easing::exponentialOut, 0.96875f},
        {"exponentialInOut", easing::exponentialInOut, 0.5f},
        {"bounceOut", easing::bounceOut, 0.765625f},
        {"bounceIn", easing::bounceIn, 0.234375f},
        {"elasticOut", elasticOut03, 1 + std::pow(2.0f, -5.0f) * std::sin((0.5f - 0.075f) * 2 * 3.14159265f / 0.3f)},
        {"elasticIn", elasticIn03, -std::pow(2.0f, -5.0f) * std::sin((-0.5f - 0.075f) * 2 * 3.14159265f / 0.3f)},
        {"elasticInOut", elasticInOut03, 1 + 0.5f * std::sin(-0.075f * 2 * 3.14159265f / 0.3f)},
        {"easeIn rate 2", easeIn2, 0.25f},
        {"easeOut rate 0.7", easeOut07, std::pow(0.5f, 1 / 0.7f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve(0), 0, 1e-6);
        EXPECT_NEAR(c.curve(1), 1, 1e-6);
        EXPECT_NEAR(c.curve(0.5f), c.mid, 1e-4);
    }
}

} // namespace
