// [Game][Toolkit][Button] the button's looks: the eased press shrink with its glow, swapped
// pictures, captions, and the countdown caption that clicks by itself.
#include <string>
#include <vector>

#include "Lib/KeloButtonUI.h"
#include "Lib/Scale9SpriteEx.h"
#include "ToolkitFixture.h"
#include "engine/Label.h"

namespace bq::test {
namespace {

class KeloButtonUITest : public ToolkitFixture {
protected:
    // The button has no look yet; each test must initialise it with one or two pictures. Its
    // middle anchor puts the centre on (768, 1024), which is where the tests touch.
    KeloButtonUI* addButton() {
        KeloButtonUI* button = KeloButtonUI::create();
        button->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
        button->setPosition(768, 1024);
        scene->addChild(button);
        return button;
    }
};

TEST_F(KeloButtonUITest, OnePictureShrinksAFifthOfTheWayEachFrameAndItsGlowFadesIn) {
    KeloButtonUI* button = addButton();
    ASSERT_TRUE(button->initWithOneSprite("common/dialog_bt_01.png"));
    EXPECT_FALSE(button->initWithOneSprite("common/dialog_bt_02.png")) << "the look is built once";
    EXPECT_EQ(button->getContentSize(), engine::Size(180, 68)) << "90 x 34 pixels at content scale 0.5";
    auto* glow = dynamic_cast<Scale9SpriteEx*>(button->getHighlight());
    ASSERT_NE(glow, nullptr);
    // The glow reaches 15 points past the picture on every side: 180 + 30 by 68 + 30.
    EXPECT_EQ(glow->getContentSize(), engine::Size(210, 98));
    EXPECT_EQ(glow->getParent(), button->getBackGround());
    EXPECT_EQ(glow->getLocalZOrder(), -1);
    step();
    EXPECT_FALSE(glow->isVisible());

    touchDown(768, 1024);
    std::vector<float> scales;
    std::vector<int> opacities;
    // Each frame covers a fifth of what is left, so the distance to 0.96 shrinks from 0.04 to
    // 0.032, 0.0256 and so on. After seven such steps it is about 0.0084, inside the 0.01 snap
    // range, so 30 frames are plenty.
    for (int frame = 0; frame < 30; ++frame) {
        step();
        scales.push_back(button->getBackGround()->getScale());
        opacities.push_back(glow->getOpacity());
    }
    EXPECT_NEAR(scales[0], 0.992f, 1e-5) << "1 + 0.2 x (0.96 - 1)";
    EXPECT_NEAR(scales[1], 0.9856f, 1e-5);
    EXPECT_EQ(opacities[0], 51) << "(1 - 0.992) / 0.04 x 255";
    EXPECT_FLOAT_EQ(scales.back(), 0.96f) << "snaps to the target once within 0.01";
    EXPECT_EQ(opacities.back(), 255);
    // Equal neighbours are allowed because the scale stands still once it has snapped.
    for (size_t i = 1; i < scales.size(); ++i) EXPECT_LE(scales[i], scales[i - 1]);
    EXPECT_TRUE(glow->isVisible());

    touchUp(768, 1024);
    step();
    // The glow goes at once on release, while the scale still eases back: 0.96 + 0.2 x 0.04 =
    // 0.968 after the first frame.
    EXPECT_FALSE(glow->isVisible());
    EXPECT_NEAR(button->getBackGround()->getScale(), 0.968f, 1e-5) << "grows back the same way";
    step(30);
    EXPECT_FLOAT_EQ(button->getBackGround()->getScale(), 1.0f);
}

TEST_F(KeloButtonUITest, TwoPicturesSwapWhilePressedWithoutScaling) {
    KeloButtonUI* button = addButton();
    ASSERT_TRUE(button->initWithTwoPath("common/dialog_bt_01.png", "common/dialog_bt_02.png"));
    engine::Node* normal = button->getBackGround();
    engine::Node* pressed = button->getHighlight();
    EXPECT_EQ(normal->getLocalZOrder(), 0);
    EXPECT_EQ(pressed->getLocalZOrder(), -1);
    step();
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    touchDown(768, 1024);
    step();
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FLOAT_EQ(normal->getScale(), 1.0f);
    touchMove(1400, 1024);  // off the button, still pressed
    step();
    // The pictures follow where the finger is, not merely whether a press is still going on, so
    // leaving the button brings the normal one back before the release.
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    touchUp(1400, 1024);
}

TEST_F(KeloButtonUITest, CaptionsSitOnThePictureOrOnTheButtonInSwapMode) {
    KeloButtonUI* one = addButton();
    ASSERT_TRUE(one->initWithOneSprite("common/dialog_bt_01.png"));
    engine::Label* caption = one->addText("PLAY", 24, engine::Color3B(10, 20, 30), 3);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getParent(), one->getBackGround());
    // The picture is 180 x 68 points, so its centre is (90, 34), and the caption sits 6 points
    // below that.
    EXPECT_EQ(caption->getPosition(), engine::Vec2(90, 34 - 6));
    EXPECT_EQ(caption->getOutlineSize(), 3);
    // The letters move closer as the outline grows: an outline of 3 gives -6 here, and no outline
    // gives 0 below.
    EXPECT_FLOAT_EQ(caption->getAdditionalKerning(), -6);
    EXPECT_EQ(caption->getTextColor(), engine::Color4B(10, 20, 30, 255));

    KeloButtonUI* two = addButton();
    ASSERT_TRUE(two->initWithTwoPath("common/dialog_bt_01.png", "common/dialog_bt_02.png"));
    engine::Label* plain = two->addText("OK", 24, engine::Color3B(255, 255, 255), 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getParent(), two) << "a swapped picture would hide its caption";
    EXPECT_EQ(plain->getOutlineSize(), 0);
    EXPECT_FLOAT_EQ(plain->getAdditionalKerning(), 0);
}

TEST_F(KeloButtonUITest, CountdownShowsThreeTwoOneZeroASecondApartAndClicksItself) {
    KeloButtonUI* button = addButton();
    ASSERT_TRUE(button->initWithTwoPath("common/dialog_bt_01.png", "common/dialog_bt_02.png"));
    int clicks = 0;
    double clickedAt = -1;
    button->setClickCallback([&](KeloButton*) {
        ++clicks;
        clickedAt = director->getElapsedTime();
    });
    engine::Label* caption = button->addTextAndClickAffterTime("LATER", 3, 23, engine::Color3B(185, 185, 185), 2);
    ASSERT_NE(caption, nullptr);

    struct Shown {
        std::string text;
        double at;
    };
    // Starts with the caption as first shown and then gains an entry only when the text changes,
    // so each entry holds the first frame of its text.
    std::vector<Shown> shown{{caption->getString(), director->getElapsedTime()}};
    // Five seconds of frames at 60 a second, well past the three-second count, so a further
    // caption or a second click would be noticed.
    for (int frame = 0; frame < 5 * 60; ++frame) {
        step();
        if (caption->getString() != shown.back().text) shown.push_back({caption->getString(), director->getElapsedTime()});
    }
    // Has to stop the test on failure, because shown[3] is read below.
    ASSERT_EQ(shown.size(), 4u);
    const char* expected[] = {"LATER (3)", "LATER (2)", "LATER (1)", "LATER (0)"};
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(shown[i].text, expected[i]);
        // Text number i is due i seconds after the first, give or take one and a half frames, or
        // 0.025 s.
        EXPECT_NEAR(shown[i].at - shown[0].at, double(i), 1.5 / 60);
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_GE(clickedAt, shown[3].at);
    EXPECT_LT(clickedAt, shown[3].at + 1) << "in the second in which 0 is shown";
}

} // namespace
} // namespace bq::test
