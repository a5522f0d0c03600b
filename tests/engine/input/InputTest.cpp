// [Engine][Input] claiming, swallowing, priority and changes during dispatch.
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/Layer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Plays scripted touches into the event dispatcher and compares the exact sequence of callbacks.
// addListener puts a layer into the fixture's scene at a chosen z, binds a one-by-one touch
// listener to it, and has each callback append "name:phase" to the shared heard vector. A test
// adds its layers, feeds touchDown, touchMove and touchUp, then compares heard with the full
// expected order. Nothing empties heard within a test, so an expected list covers each touch sent
// up to that point.
class Input : public bq::test::EngineFixture {
protected:
    // A layer whose listener records what it hears under `name`.
    EventListenerTouchOneByOne* addListener(const std::string& name, int z, bool claims, bool swallows,
                                            Node** nodeOut = nullptr) {
        Layer* layer = Layer::create();
        scene->addChild(layer, z);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        // The return value is the claim: with false, this listener gets no moved or ended for that
        // touch.
        listener->onTouchBegan = [this, name, claims](Touch*, Event*) { heard.push_back(name + ":began"); return claims; };
        listener->onTouchMoved = [this, name](Touch*, Event*) { heard.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { heard.push_back(name + ":ended"); };
        // The listener takes its priority from the layer's place in the scene, so z and child
        // order decide who hears first.
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        if (nodeOut) *nodeOut = layer;
        return listener;
    }
    std::vector<std::string> heard;
};

TEST_F(Input, TopListenerSwallowingKeepsTheTouchFromTheOneBelow) {
    addListener("bottom", 0, true, false);
    addListener("top", 1, true, true);
    touchDown(10, 10);
    touchMove(20, 20);
    touchUp(20, 20);
    EXPECT_EQ(heard, (std::vector<std::string>{"top:began", "top:moved", "top:ended"}));
}

TEST_F(Input, TopListenerNotSwallowingSharesTheTouch) {
    addListener("bottom", 0, true, false);
    addListener("top", 1, true, false);
    touchDown(10, 10);
    touchUp(10, 10);
    EXPECT_EQ(heard, (std::vector<std::string>{"top:began", "bottom:began", "top:ended", "bottom:ended"}));
}

TEST_F(Input, OnlyClaimingListenersHearTheRestOfTheTouch) {
    // The bottom listener still hears the touch because swallowing takes effect only on a claim,
    // and the top one returns false.
    addListener("bottom", 0, true, true);
    addListener("top", 1, false, true);
    touchDown(10, 10);
    touchUp(10, 10);
    EXPECT_EQ(heard, (std::vector<std::string>{"top:began", "bottom:began", "bottom:ended"}));
}

TEST_F(Input, EqualZGoesToTheLaterChildFirst) {
    addListener("first", 0, true, false);
    addListener("second", 0, true, false);
    touchDown(1, 1);
    // Must stop the test on failure, as heard[0] is read next.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], "second:began");
}

TEST_F(Input, ListenerRemovedFromItsOwnCallbackHearsNothingMore) {
    auto* listener = addListener("self", 0, true, false);
    addListener("other", -1, true, false);
    listener->onTouchBegan = [&](Touch*, Event*) {
        heard.push_back("self:began");
        director->getEventDispatcher()->removeEventListener(listener);
        // The claim is made after the removal, yet no "self:ended" follows; the second touch
        // reaches only "other".
        return true;
    };
    touchDown(1, 1);
    touchUp(1, 1);
    touchDown(1, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"self:began", "other:began", "other:ended", "other:began"}));
}

TEST_F(Input, StopPropagationEndsDelivery) {
    addListener("bottom", 0, true, false);
    auto* top = addListener("top", 1, true, false);
    // Neither listener swallows, so only stopPropagation can keep "bottom" from hearing the touch.
    top->onTouchBegan = [&](Touch*, Event* event) {
        heard.push_back("top:began");
        event->stopPropagation();
        return true;
    };
    touchDown(1, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"top:began"}));
}

TEST_F(Input, PausedAndDetachedNodesAreSkipped) {
    Node* paused = nullptr;
    Node* detached = nullptr;
    addListener("paused", 2, true, true, &paused);
    addListener("detached", 3, true, true, &detached);
    addListener("live", 0, true, true);
    // Holds a reference so the node outlives its removal from the scene.
    RefPtr<Node> keep(detached);
    detached->removeFromParentAndCleanup(false);
    paused->pause();
    // Both skipped layers lie above "live" and would swallow, so either one hearing the touch
    // would also silence "live".
    touchDown(1, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"live:began"}));
}

TEST_F(Input, ListenerAddedDuringDispatchWaitsForTheNextTouch) {
    auto* top = addListener("top", 1, false, false);
    top->onTouchBegan = [&](Touch*, Event*) {
        heard.push_back("top:began");
        // The size is 1 only during the first touch; on the second it is already 2, so "late" is
        // added once.
        if (heard.size() == 1) addListener("late", 0, true, false);
        return false;
    };
    touchDown(1, 1);
    touchUp(1, 1);
    touchDown(1, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"top:began", "top:began", "late:began"}));
}

TEST_F(Input, QueuedTouchesArriveAtTheStartOfTheNextFrame) {
    addListener("layer", 0, true, true);
    director->queueTouchBegan(0, {5, 5});
    // Queuing alone delivers nothing; the callback runs inside step().
    EXPECT_TRUE(heard.empty());
    step();
    EXPECT_EQ(heard, (std::vector<std::string>{"layer:began"}));
}

} // namespace
