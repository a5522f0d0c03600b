// [Game][Toolkit][Frame] the dialog frame: its labels, button places with the inner margins
// removed, the count-down button, the modal blocker and the close on an outside tap.
#include <string>
#include <vector>

#include "Lib/KeloButtonUI.h"
#include "Lib/KeloFrame.h"
#include "ToolkitFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Layer.h"

namespace bq::test {
namespace {

// Counts every touch that reaches the screen below the frame.
struct Below {
    explicit Below(engine::Node* node) {
        listener = engine::EventListenerTouchOneByOne::create();
        // The callback keeps a pointer to this object, so the object must not move while the
        // listener is registered; the fixture holds it through a unique_ptr for that.
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++began;
            return true;
        };
        node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener.get(), node);
    }
    int began = 0;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener;
};

// A frame (520 x 340 points) centred in the 1536 x 2048 window over a layer that counts touches.
class KeloFrameTest : public ToolkitFixture {
protected:
    // The counter listens on the layer and the frame is a child of that layer, so the frame is
    // drawn above it and is offered touches first. What the counter sees is therefore what the
    // frame let through.
    void SetUp() override {
        ToolkitFixture::SetUp();
        screen = engine::Layer::create();
        scene->addChild(screen);
        below = std::make_unique<Below>(screen);
        frame = KeloFrame::create();
        ASSERT_NE(frame, nullptr);
        frame->setCenter();
        screen->addChild(frame);
        step();
    }
    // A window point of a point in the frame's own space.
    engine::Vec2 at(float x, float y) const { return frame->convertToWorldSpace({x, y}); }
    void tapAt(engine::Vec2 p) {
        tap(p.x, p.y);
        // Clicks and the frame's removal take effect on a later step than the touch, so one step
        // is run before the caller looks at the result.
        step();
    }

    engine::Layer* screen = nullptr;
    std::unique_ptr<Below> below;
    KeloFrame* frame = nullptr;
};

TEST_F(KeloFrameTest, PictureTitleAndTextSitWhereTheFrameSays) {
    EXPECT_EQ(frame->getContentSize(), engine::Size(520, 340));
    EXPECT_EQ(frame->getPosition(), engine::Vec2(768, 1024));
    frame->setTile("SAVE?");
    // The second argument places the text as a share of the frame's height: 0.5 x 340 = 170.
    frame->setText("Your pets will wait.", 0.5f);
    engine::Label* title = frame->getTitleLabel();
    engine::Label* text = frame->getTextLabel();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(text, nullptr);
    // The title hangs 36 points below the top edge, and its 440-point width leaves 40 points free
    // on each side of the 520.
    EXPECT_EQ(title->getPosition(), engine::Vec2(260, 340 - 36));
    EXPECT_EQ(text->getPosition(), engine::Vec2(260, 170));
    EXPECT_EQ(title->getOutlineSize(), 2);
    EXPECT_EQ(title->getOutlineColor(), engine::Color4B(0, 0, 0, 80));
    EXPECT_EQ(text->getTextColor(), engine::Color4B(139, 139, 139, 255));
    EXPECT_FLOAT_EQ(title->getDimensions().width, 440);

    frame->setTile("LEAVE?");
    // A height of 0.9 would put the text at 306; it stays at 170 because only the first call
    // places the label.
    frame->setText("Really?", 0.9f);
    EXPECT_EQ(frame->getTitleLabel(), title) << "later calls change the text only";
    EXPECT_EQ(title->getString(), "LEAVE?");
    EXPECT_EQ(text->getPosition(), engine::Vec2(260, 170));
}

TEST_F(KeloFrameTest, LeftAndRightButtonsShareNoMarginAndEachCallsBackWithTheFrame) {
    std::vector<std::string> clicks;
    KeloButtonUI* left = frame->createBt("NO", BT_TYPE_LEFT, [&](KeloFrame* f) { clicks.push_back(f == frame ? "no" : "?"); });
    KeloButtonUI* right = frame->createBt("YES", BT_TYPE_RIGHT, [&](KeloFrame* f) { clicks.push_back(f == frame ? "yes" : "?"); });
    KeloButtonUI* centre = frame->createBt("OK", 7, nullptr);  // any other value: the centre
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(centre, nullptr);
    // The places are shares of the frame's width: 0.28 x 520 = 145.6 and 0.72 x 520 = 374.4.
    EXPECT_EQ(left->getPosition(), engine::Vec2(0.28f * 520, 18));
    EXPECT_EQ(right->getPosition(), engine::Vec2(0.72f * 520, 18));
    EXPECT_EQ(centre->getPosition(), engine::Vec2(260, 18));
    // Only the margins facing each other are dropped. That leaves a dead gap from 235.6 to 284.4,
    // so a tap between two opposite answers chooses neither, while the outer sides keep their 20
    // points.
    EXPECT_EQ(left->touchMarginRight, 0);
    EXPECT_EQ(left->touchMarginLeft, 20);
    EXPECT_EQ(right->touchMarginLeft, 0);
    EXPECT_EQ(right->touchMarginRight, 20);
    // The centre button would cover 170 to 350 and take the taps meant for the gap, so it has to
    // go before the cases run.
    frame->removeChild(centre);
    step();

    // The buttons are 180 points wide: the left one ends at 145.6 + 90, the right one starts at
    // 374.4 - 90. Between them nothing is hit, although each outer margin still counts.
    struct Case {
        const char* what;
        float x;
        const char* clicked;
    };
    // The x values are in the frame's own space, and a null name means that no button may answer.
    // For example, 145.6 + 90 + 5 = 240.6 lies 5 points past the left button and would hit it if
    // its right margin of 20 were still there.
    const Case cases[] = {
        {"the left button's outer margin", 145.6f - 90 - 15, "no"},
        {"the left button's inner edge", 145.6f + 90 - 0.5f, "no"},
        {"just past the left button, where its right margin was", 145.6f + 90 + 5, nullptr},
        {"half-way between", 260, nullptr},
        {"just before the right button, where its left margin was", 374.4f - 90 - 5, nullptr},
        {"the right button's inner edge", 374.4f - 90 + 0.5f, "yes"},
        {"the right button's outer margin", 374.4f + 90 + 15, "yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks.clear();
        tapAt(at(c.x, 18));
        EXPECT_EQ(clicks, c.clicked ? std::vector<std::string>{c.clicked} : std::vector<std::string>{});
    }
}

TEST_F(KeloFrameTest, CountDownButtonCountsAndClicksByItself) {
    int calls = 0;
    KeloButtonUI* later = frame->createBt("LATER", BT_TYPE_CENTER, [&](KeloFrame*) { ++calls; }, 2);
    ASSERT_NE(later, nullptr);
    ASSERT_NE(later->getCountdownLabel(), nullptr);
    EXPECT_EQ(later->getCountdownLabel()->getString(), "LATER (2)");
    EXPECT_EQ(later->getCountdownLabel()->getTextColor(), engine::Color4B(185, 185, 185, 255));
    EXPECT_EQ(later->getCountdownLabel()->getOutlineSize(), 2);
    // The extra tenth carries the clock safely past each change: "(1)" is up at 1.1 s without a
    // call, and at 2.1 s "(0)" is up and the button has clicked. The last three seconds show that
    // it doesn't click again.
    stepFor(1.1f);
    EXPECT_EQ(later->getCountdownLabel()->getString(), "LATER (1)");
    EXPECT_EQ(calls, 0);
    stepFor(1.0f);
    EXPECT_EQ(later->getCountdownLabel()->getString(), "LATER (0)");
    EXPECT_EQ(calls, 1);
    stepFor(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(KeloFrameTest, ModalFrameTakesEveryTouchWhileShown) {
    frame->createTouch();
    frame->createTouch();  // once
    // The first tap lands outside the picture and the second on it; a modal frame must hold back
    // both.
    tapAt({20, 20});
    tapAt(at(260, 170));
    EXPECT_EQ(below->began, 0);
    frame->setVisible(false);
    tapAt({20, 20});
    EXPECT_EQ(below->began, 1) << "a hidden frame blocks nothing";
}

TEST_F(KeloFrameTest, OutsideTapRemovesTheFrameWhenTheFingerLiftsAndInsideTapDoesNot) {
    // This reference keeps the frame alive after the screen lets go of it, so that its parent can
    // still be read at the end.
    engine::RefPtr<KeloFrame> kept(frame);
    frame->createTouchTouchOutToRemove();

    tapAt(at(260, 170));
    // One point inside the top-left corner of the 520 x 340 area, to show that the whole box
    // counts as inside.
    tapAt(at(1, 339));
    EXPECT_EQ(frame->getParent(), screen) << "taps inside leave it";
    EXPECT_EQ(below->began, 2) << "and go on to the screen below";

    touchDown(20, 20);
    // Gives a removal triggered by the press a chance to happen, so the check that follows really
    // shows it waits for the release.
    step();
    EXPECT_EQ(frame->getParent(), screen) << "not while the finger is down";
    EXPECT_EQ(below->began, 2) << "the outside touch is the frame's";
    touchUp(20, 20);
    step();
    EXPECT_EQ(frame->getParent(), nullptr);
}

TEST_F(KeloFrameTest, CapturedScreenBehindTheFrameCoversTheVisibleArea) {
    for (float frameScale : {1.0f, 2.0f}) {
        SCOPED_TRACE(frameScale == 1 ? "a frame at its picture's size" : "a frame shown twice as large");
        KeloFrame* dialog = KeloFrame::create();
        ASSERT_NE(dialog, nullptr);
        screen->addChild(dialog);
        // The parent and scale are in place before the back is added, since the back is a child
        // and any scale of the frame applies to it too.
        dialog->setScale(frameScale);
        // White pixels, four bytes each. Shown at 192 x 256 points, they must grow eightfold to
        // fill 1536 x 2048; inside a frame scaled by 2 that leaves a factor of 4 in the frame's
        // own space.
        std::vector<uint8_t> pixels(size_t(96) * 128 * 4, 255);  // 192 x 256 points
        dialog->setCenterDirectorAddBack(engine::Texture2D::createWithPixels(std::move(pixels), 96, 128), true);
        EXPECT_EQ(dialog->getPosition(), engine::Vec2(768, 1024));
        engine::Node* back = nullptr;
        // The back has no getter here, so it is picked out by its drawing order of -2. Its box is
        // in the dialog's space and has to be converted before it can be compared with the
        // window's corners.
        for (engine::Node* child : dialog->getChildren())
            if (child->getLocalZOrder() == -2) back = child;
        ASSERT_NE(back, nullptr);
        engine::Rect box = back->getBoundingBox();
        engine::Vec2 low = dialog->convertToWorldSpace(box.origin);
        engine::Vec2 high = dialog->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
        EXPECT_NEAR(low.x, 0, 0.01);
        EXPECT_NEAR(low.y, 0, 0.01);
        EXPECT_NEAR(high.x, 1536, 0.01);
        EXPECT_NEAR(high.y, 2048, 0.01);
        tapAt({20, 20});
        EXPECT_EQ(below->began, 0) << "modal";
        // Each round builds its own dialog, so this one goes before the next; otherwise its
        // blocker could hold back the tap in place of the new one.
        dialog->removeFromParent();
    }
}

} // namespace
} // namespace bq::test
