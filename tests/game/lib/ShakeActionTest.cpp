// [Game][Toolkit][Shake] the shake jitters within its strength, leaves the target where it was,
// and never touches the game's lrand48 sequence.
#include <cmath>
#include <cstdlib>

#include "Lib/ShakeAction.h"
#include "engine/Layer.h"
#include "support/EngineFixture.h"

namespace bq::test {
namespace {

using ShakeActionTest = EngineFixture;

TEST_F(ShakeActionTest, HalfASecondOfStrengthTenLeavesTheLayerAtTheOrigin) {
    auto* layer = engine::Layer::create();
    scene->addChild(layer);
    // Three draws are noted and the generator is seeded again with the same value. Had the shake
    // drawn even one number from lrand48, the comparison at the end would be shifted by one.
    srand48(0);
    long expected[3] = {lrand48(), lrand48(), lrand48()};
    srand48(0);

    layer->runAction(ShakeAction::actionWithDuration(0.5f, 10));
    int moved = 0;
    // At 1/60 s a frame, 29 frames make about 0.483 s, so the action is still running at each
    // check. The three further steps pass 0.5 s and let it finish.
    for (int frame = 0; frame < 29; ++frame) {
        step();
        engine::Vec2 p = layer->getPosition();
        EXPECT_LE(std::fabs(p.x), 10);
        EXPECT_LE(std::fabs(p.y), 10);
        if (p != engine::Vec2::ZERO) ++moved;
    }
    EXPECT_GT(moved, 20) << "it shakes";
    step(3);
    EXPECT_EQ(layer->getPosition(), engine::Vec2::ZERO);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
    for (long value : expected) EXPECT_EQ(lrand48(), value) << "the game's next draws are unchanged";
}

// While it runs, the shake sets the position outright instead of adding to it: the node at (300,
// 400) jitters around (0, 0). The starting position comes back when the action is stopped early,
// not just when its time is up.
TEST_F(ShakeActionTest, StrengthsPerAxisAndAStoppedShakePutsTheTargetBack) {
    auto* node = engine::Node::create();
    node->setPosition(300, 400);
    scene->addChild(node);
    engine::Action* shake = node->runAction(ShakeAction::actionWithDuration(2, 4, 0));
    float widest = 0;
    for (int frame = 0; frame < 20; ++frame) {
        step();
        EXPECT_EQ(node->getPositionY(), 0) << "no vertical strength";
        EXPECT_LE(std::fabs(node->getPositionX()), 4) << "offsets from the parent's origin";
        widest = std::max(widest, std::fabs(node->getPositionX()));
    }
    EXPECT_GT(widest, 1);
    node->stopAction(shake);
    EXPECT_EQ(node->getPosition(), engine::Vec2(300, 400));
    // A shake cannot be copied; a second one has to be made with actionWithDuration.
    EXPECT_EQ(ShakeAction::actionWithDuration(1, 5)->clone(), nullptr);
}

} // namespace
} // namespace bq::test
