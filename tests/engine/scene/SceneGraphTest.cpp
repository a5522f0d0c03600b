// [Engine][Node] transforms, ordering, lifecycle, pause and scene replacement.
#include <thread>

#include "engine/ActionManager.h"
#include "engine/Actions.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/Scheduler.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Builds small node trees and checks what the engine makes of them: where points land, which child
// comes first, how tint and opacity pass down, and what pausing, removal or replacement does to
// running work. Tests that depend on time advance the frame loop with step or stepFor and then
// read state back; the others read results straight after setup. The scene and director come from
// the fixture. The last test uses plain TEST without that fixture, so it empties the autorelease
// pool itself instead of stepping a frame.
class SceneGraph : public bq::test::EngineFixture {};

// Rotation leaves rounding errors, so each component is compared with a tolerance instead of
// exactly.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

TEST_F(SceneGraph, WorldTransformComposesAnchorScaleAndClockwiseRotation) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2, 1);
    Node* child = Node::create();
    child->setContentSize({40, 40});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setRotation(90);
    child->setPosition(10, 0);
    parent->addChild(child);
    scene->addChild(parent);
    // The child's centre lands at parent (10, 0) → world (120, 100).
    expectNear(child->convertToWorldSpace({20, 20}), {120, 100});
    // Its top-right corner: (+20, +20) from the centre, turned 90° clockwise → (+20, −20),
    // then stretched by the parent along x → (+40, −20).
    expectNear(child->convertToWorldSpace({40, 40}), {160, 80});
    // The inverse must undo the parent's stretch as well as the child's turn, so the corner found
    // above goes back to where it started.
    expectNear(child->convertToNodeSpace({160, 80}), {40, 40});
    // The box is in the parent's space, so the parent's own scale of 2 is left out. A 40-point
    // square turned by 90 degrees about its centre at x = 10 still spans -10 to 30.
    Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), -10, 1e-3);
    EXPECT_NEAR(box.size.width, 40, 1e-3);
}

TEST_F(SceneGraph, ChildrenSortByZThenArrivalAndFindByTagOrName) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    scene->addChild(a, 1, 7);
    scene->addChild(b, 0, "bee");
    scene->addChild(c, 1);
    // b was added second but has the lowest z, so it leads; a and c share z 1 and keep the order
    // in which they were added.
    EXPECT_EQ(scene->getChildren(), (std::vector<Node*>{b, a, c}));
    EXPECT_EQ(scene->getChildByTag(7), a);
    EXPECT_EQ(scene->getChildByName("bee"), b);
    scene->removeChildByTag(7);
    EXPECT_EQ(scene->getChildByTag(7), nullptr);
}

TEST_F(SceneGraph, OpacityAndColourCascade) {
    Node* parent = Node::create();
    parent->setOpacity(128);
    parent->setColor({255, 128, 0});
    Node* child = Node::create();
    child->setOpacity(255);
    child->setColor({128, 255, 255});
    parent->addChild(child);
    // Opacity multiplies down the tree: 255 * 128 / 255 = 128. Colour does the same per channel,
    // so red gives 128 * 255 / 255 = 128, green 255 * 128 / 255 = 128, and blue is zeroed by the
    // parent.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    Color3B shown = child->getDisplayedColor();
    EXPECT_EQ(shown.r, 128);
    EXPECT_EQ(shown.g, 128);
    EXPECT_EQ(shown.b, 0);
}

TEST_F(SceneGraph, AColourLayersFillDoesNotTintWhatLiesOnIt) {
    // A black, half-transparent layer with a tinted node on it, under a tinted parent.
    Node* parent = Node::create();
    parent->setColor({255, 128, 0});
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 128));
    Node* child = Node::create();
    child->setColor({128, 255, 255});
    parent->addChild(layer);
    layer->addChild(child);
    // If the layer's fill cascaded like an ordinary node's colour, the child would turn black at
    // opacity 128. It keeps 255 and takes only the outer parent's tint.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0)) << "the parent above the layer still tints";
    EXPECT_EQ(layer->getDisplayedColor(), Color3B(0, 0, 0));
    EXPECT_EQ(layer->getDisplayedOpacity(), 128);
}

TEST_F(SceneGraph, PausingAParentLeavesItsChildrenRunning) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    parent->runAction(MoveBy::create(1, {100, 0}));
    child->runAction(MoveBy::create(1, {100, 0}));
    int parentTicks = 0;
    parent->schedule([&](float) { ++parentTicks; }, "tick");
    parent->pause();
    // Both nodes sit in one running tree, so the child finishing its one-second move while the
    // parent stays at 0 shows that pause is not inherited.
    step(61);
    EXPECT_EQ(parent->getPositionX(), 0);
    EXPECT_EQ(parentTicks, 0);
    EXPECT_FLOAT_EQ(child->getPositionX(), 100);
    parent->resume();
    // Pausing must keep the callback registered, since the test resumes without scheduling it
    // again.
    step(2);
    EXPECT_GT(parentTicks, 0);
}

TEST_F(SceneGraph, RemovingWithCleanupStopsActionsAndCallbacks) {
    // This reference keeps the node alive between its removal and its second addChild, when the
    // scene no longer holds it.
    RefPtr<Node> node(Node::create());
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "tick");
    node->runAction(MoveBy::create(1, {100, 0}));
    step(2);
    node->removeFromParentAndCleanup(true);
    // Back in the running scene, any callback or action that survived the cleanup would run again
    // during the next 30 frames. Left detached, the node could stay idle for that reason alone.
    scene->addChild(node);
    int before = ticks;
    step(30);
    EXPECT_EQ(ticks, before);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Counts its live instances, so a test can tell that one was destroyed without touching a pointer
// that may already dangle.
class Probe : public Node {
public:
    static int alive;
    static Probe* create() { return createAndInit<Probe>(); }
    Probe() { ++alive; }
    ~Probe() override { --alive; }
};
int Probe::alive = 0;

TEST_F(SceneGraph, ReplacedSceneIsDestroyedOnTheNextFrameAndItsObserversGo) {
    Probe* oldScene = Probe::create();
    {
        auto* s = Scene::create();
        s->addChild(oldScene);
        director->replaceScene(s);
        // Makes this scene the running one, so the replacement below has a live scene to tear
        // down.
        step();
    }
    int calls = 0;
    NotificationCenter::getInstance()->addObserver(oldScene, "ping", [&](Ref*) { ++calls; });
    // This action never ends by itself, so the old scene has to be destroyed while an action is
    // still running on one of its nodes.
    oldScene->runAction(RepeatForever::create(DelayTime::create(1)));
    EXPECT_EQ(Probe::alive, 1);
    director->replaceScene(Scene::create());
    EXPECT_EQ(Probe::alive, 1);  // the swap waits for the next frame
    step();
    EXPECT_EQ(Probe::alive, 0);
    // The callback is registered for a node that is now gone; calls staying at 0 shows that the
    // registration went with it.
    NotificationCenter::getInstance()->postNotification("ping");
    EXPECT_EQ(calls, 0);
}

TEST_F(SceneGraph, SchedulerHonoursIntervalRepeatDelayAndChangesWhileRunning) {
    Node* node = Node::create();
    scene->addChild(node);
    int every = 0, limited = 0, once = 0;
    node->schedule([&](float) { ++every; }, 0.5f, "half");
    // Interval 0 means every frame, followed by a repeat count of 2 and no delay.
    node->schedule([&](float) { ++limited; }, 0, 2, 0, "three");
    // 1.6 s falls between the third half-second run at 1.5 and the fourth at 2.0, so the count
    // stops at 3 although the test runs on to 3 s.
    node->scheduleOnce([&](float) {
        ++once;
        node->unschedule("half");  // a callback changes the schedule
    }, 1.6f, "once");
    stepFor(3);
    EXPECT_EQ(every, 3);    // at 0.5, 1.0 and 1.5 s, then unscheduled at 1.6 s
    EXPECT_EQ(limited, 3);  // first run plus two repeats
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(node->isScheduled("once"));
}

TEST_F(SceneGraph, RunOnMainThreadRunsQueuedWorkOnTheNextFrame) {
    int ran = 0;
    std::thread worker([&] { director->runOnMainThread([&] { ++ran; }); });
    // Joining first means the work is certainly queued when ran is read, so the 0 shows that
    // queueing alone does not run it. It also keeps two threads from touching ran at once.
    worker.join();
    EXPECT_EQ(ran, 0);
    step();
    EXPECT_EQ(ran, 1);
}

TEST_F(SceneGraph, FixedWidthKeepsTheWidthAndFollowsTheWindowsAspect) {
    director->setFrameSize(1080, 1920);
    EXPECT_FLOAT_EQ(director->getVisibleSize().width, 1536);
    EXPECT_NEAR(director->getVisibleSize().height, 1536.0f * 1920 / 1080, 1e-2);
    // Window pixels count down from the top while points count up, so pixel row 0 maps to the full
    // visible height. Across, 540 * 1536 / 1080 = 768.
    Vec2 p = director->convertWindowPixelsToPoints(540, 0);
    EXPECT_NEAR(p.x, 768, 1e-3);
    EXPECT_NEAR(p.y, director->getVisibleSize().height, 1e-2);
    // The frame size belongs to the director and not to the scene, so it is put back here.
    director->setFrameSize(768, 1024);
}

TEST(EngineRef, AutoreleasePoolDropsTheCreationReferenceAtTheEndOfTheFrame) {
    Node* node = Node::create();
    // One reference comes from creation and is dropped by the pool, the other is held here.
    // Without this one, clear would destroy the node before its count is read again.
    RefPtr<Node> held(node);
    EXPECT_EQ(node->getReferenceCount(), 2u);
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(node->getReferenceCount(), 1u);
}

} // namespace
