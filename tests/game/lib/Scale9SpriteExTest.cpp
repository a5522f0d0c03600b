// [Game][Toolkit][NineSlice] a nine-slice never drawn below its natural size: scaled instead.
#include "Lib/Scale9SpriteEx.h"
#include "ToolkitFixture.h"
#include "engine/Scale9Sprite.h"

namespace bq::test {
namespace {

using Scale9SpriteExTest = ToolkitFixture;

// One box goes through all the sizes in turn, so a scale or stretch left over from one case would
// show in the next.
TEST_F(Scale9SpriteExTest, BelowItsNaturalSizeItScalesAboveItStretches) {
    // "common/dialog_bt_01.png" is 90 x 34 pixels: 180 x 68 points.
    Scale9SpriteEx* box = Scale9SpriteEx::create("common/dialog_bt_01.png", engine::Rect::ZERO, engine::Rect(20, 10, 50, 14));
    ASSERT_NE(box, nullptr);
    scene->addChild(box);
    EXPECT_EQ(box->getContentSize(), engine::Size(180, 68));
    EXPECT_EQ(box->getAnchorPoint(), engine::Vec2::ANCHOR_MIDDLE);

    struct Case {
        const char* what;
        engine::Size asked, inner;
        float scaleX, scaleY;
    };
    // Each axis is decided separately. In the first case the width 90 is below the natural 180, so
    // the picture keeps 180 and is scaled by 90 / 180 = 0.5, while the height 200 is above 68 and
    // is stretched at scale 1. The fourth case has to follow the 500 x 300 one: measured against
    // that size instead of the natural one, its scales would come out wrong.
    const Case cases[] = {
        {"narrower: natural width, scaled", {90, 200}, {180, 200}, 0.5f, 1},
        {"lower: natural height, scaled", {400, 17}, {400, 68}, 1, 0.25f},
        {"larger both ways: stretched", {500, 300}, {500, 300}, 1, 1},
        {"smaller again after a larger size: still against the picture's size", {45, 34}, {180, 68}, 0.25f, 0.5f},
        {"exactly natural", {180, 68}, {180, 68}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->setContentSize(c.asked);
        engine::Scale9Sprite* inner = box->getScale9Sprite();
        EXPECT_EQ(box->getContentSize(), c.asked);
        EXPECT_EQ(inner->getContentSize(), c.inner);
        EXPECT_FLOAT_EQ(inner->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(inner->getScaleY(), c.scaleY);
        // What is drawn covers exactly the size asked for.
        engine::Rect drawn = inner->getBoundingBox();
        EXPECT_FLOAT_EQ(drawn.size.width, c.asked.width);
        EXPECT_FLOAT_EQ(drawn.size.height, c.asked.height);
        // The bounding box includes the scale, so a zero origin means the scaled picture still
        // starts at the lower left corner.
        EXPECT_EQ(drawn.origin, engine::Vec2::ZERO);
    }
}

TEST_F(Scale9SpriteExTest, OpacityAndColourReachThePictureOnce) {
    Scale9SpriteEx* box = Scale9SpriteEx::create("common/dialog_bt_01.png", engine::Rect::ZERO, engine::Rect::ZERO);
    ASSERT_NE(box, nullptr);
    box->setOpacity(128);
    box->setColor(engine::Color3B(255, 0, 0));
    // Applied twice, the opacity would come out near 64.
    EXPECT_EQ(box->getScale9Sprite()->getDisplayedOpacity(), 128) << "not 128 x 128 / 255";
    EXPECT_EQ(box->getScale9Sprite()->getDisplayedColor(), engine::Color3B(255, 0, 0));
    // A picture that cannot be found gives null, not an empty box, so callers have to check the
    // result.
    EXPECT_EQ(Scale9SpriteEx::create("common/no_such_picture.png", engine::Rect::ZERO, engine::Rect::ZERO), nullptr);
}

} // namespace
} // namespace bq::test
