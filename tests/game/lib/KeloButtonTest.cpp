// [Game][Toolkit][Button] the toolkit's touch button: its forgiving hit area, the first finger
// only, clicks on the next frame, long clicks, drag cancel, regions and removal from a handler.
#include <string>
#include <vector>

#include "Lib/KeloButton.h"
#include "support/EngineFixture.h"

namespace bq::test {
namespace {

// Everything the button reports, in order, with the frame it happened in.
struct Log : KeloButtonDelegate {
    std::vector<std::string> events;
    std::vector<uint64_t> longClickFrames;
    void onClick(KeloButton*) override { events.push_back("click"); }
    void onLongClick(KeloButton*) override {
        events.push_back("long");
        longClickFrames.push_back(engine::Director::getInstance()->getTotalFrames());
    }
};

using Events = std::vector<std::string>;

// A 10 × 10 button whose content box runs from (500, 500) to (510, 510).
class KeloButtonTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        holder = engine::Node::create();
        scene->addChild(holder);
        button = KeloButton::create();
        button->setContentSize(engine::Size(10, 10));
        button->setPosition(500, 500);
        button->setTouchEnable(true);
        button->setDelegate(&log);
        for (auto [callback, name] : {std::pair{&KeloButton::setBeginTouchInCallback, "begin"},
                                      std::pair{&KeloButton::setMoveInSightCallback, "in"},
                                      std::pair{&KeloButton::setMoveOutSightCallback, "out"},
                                      std::pair{&KeloButton::setEndTouchInCallback, "end"}})
            (button->*callback)([this, name = std::string(name)](KeloButton*) { log.events.push_back(name); });
        holder->addChild(button);
        step();
    }
    // Whether a fresh press at (x, y) is taken by the button (and lets it go again).
    bool pressTaken(float x, float y) {
        touchDown(x, y);
        bool taken = button->isTouching();
        touchUp(x, y);
        step();
        log.events.clear();
        return taken;
    }

    engine::Node* holder = nullptr;
    KeloButton* button = nullptr;
    Log log;
};

TEST_F(KeloButtonTest, HitAreaIsTheBoxWithItsMarginsAndNeverBelowThirtyPoints) {
    struct Case {
        const char* what;
        float margin;
        float x, y;
        bool taken;
    };
    const Case cases[] = {
        {"default margins: lower-left corner of 50 x 50", 20, 480, 480, true},
        {"default margins: upper-right corner of 50 x 50", 20, 530, 530, true},
        {"default margins: just left of the area", 20, 479.5f, 505, false},
        {"default margins: just above the area", 20, 505, 530.5f, false},
        {"no margins: 30 x 30 centred, left edge", 0, 490, 505, true},
        {"no margins: 30 x 30 centred, top edge", 0, 505, 520, true},
        {"no margins: just outside 30 x 30", 0, 489.5f, 505, false},
        {"no margins: just below 30 x 30", 0, 505, 489.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button->touchMarginLeft = button->touchMarginRight = button->touchMarginTop = button->touchMarginBottom = c.margin;
        EXPECT_EQ(pressTaken(c.x, c.y), c.taken);
    }
}

TEST_F(KeloButtonTest, PressedFingerMayWanderTenPointsFurtherButGetsNoClickThere) {
    touchDown(505, 505);
    touchMove(471, 505);  // 9 points left of the normal area
    touchMove(505, 539);  // 9 points above it
    EXPECT_TRUE(button->isFingerInside());
    touchMove(469, 505);
    EXPECT_FALSE(button->isFingerInside()) << "11 points out is outside";
    touchMove(475, 505);
    EXPECT_FALSE(button->isFingerInside()) << "coming back, the band does not count yet";
    touchMove(485, 505);
    touchMove(475, 505);
    EXPECT_TRUE(button->isFingerInside()) << "back on the button, the band counts again";
    touchUp(475, 505);
    step(2);
    EXPECT_EQ(log.events, (Events{"begin", "out", "in", "end"})) << "released in the band: no click";
}

TEST_F(KeloButtonTest, ClickArrivesOnTheNextFrameNotInTheTouchHandler) {
    touchDown(505, 505);
    touchUp(528, 505);  // on the normal area's edge
    EXPECT_EQ(log.events, (Events{"begin", "end"}));
    step();
    EXPECT_EQ(log.events, (Events{"begin", "end", "click"}));
    step(10);
    EXPECT_EQ(log.events.size(), 3u) << "one release, one click";
}

TEST_F(KeloButtonTest, OnlyTheFirstFingerPressesAndOnlyWhileEveryAncestorIsShown) {
    touchDown(505, 505, 1);
    EXPECT_FALSE(button->isTouching()) << "a second finger, with no other finger down";
    touchUp(505, 505, 1);
    step();
    EXPECT_TRUE(log.events.empty());

    holder->setVisible(false);
    EXPECT_FALSE(pressTaken(505, 505));
    holder->setVisible(true);
    EXPECT_TRUE(pressTaken(505, 505));

    // The first finger pressing, a second finger changes nothing.
    touchDown(505, 505);
    touchDown(505, 505, 1);
    touchUp(505, 505, 1);
    EXPECT_TRUE(button->isTouching());
    touchUp(505, 505);
    step();
    EXPECT_EQ(log.events, (Events{"begin", "end", "click"}));
}

TEST_F(KeloButtonTest, HoldingHalfASecondGivesOneLongClickThenTheClickOnRelease) {
    uint64_t pressedAt = director->getTotalFrames();
    touchDown(505, 505);
    step(29);
    EXPECT_TRUE(log.longClickFrames.empty()) << "not before half a second";
    step(60);
    ASSERT_EQ(log.longClickFrames.size(), 1u);
    EXPECT_NEAR(double(log.longClickFrames[0] - pressedAt), 30, 1);
    touchUp(505, 505);
    step();
    EXPECT_EQ(log.events, (Events{"begin", "long", "end", "click"}));

    // Leaving and coming back starts the half second again.
    log = {};
    touchDown(505, 505);
    step(40);
    touchMove(600, 600);
    step(40);
    touchMove(505, 505);
    step(40);
    EXPECT_EQ(log.events, (Events{"begin", "long", "out", "in", "long"}));
    touchUp(800, 800);
    step();
}

TEST_F(KeloButtonTest, DraggingTooFarEndsThePressWhenAsked) {
    button->cancelOnDrag = true;
    touchDown(505, 505);
    touchMove(505 + 12, 505);  // 144 points squared: still a press
    EXPECT_TRUE(button->isTouching());
    touchMove(505 + 13, 505);  // 169
    EXPECT_FALSE(button->isTouching());
    touchMove(505, 505);
    touchUp(505, 505);
    step(2);
    EXPECT_EQ(log.events, (Events{"begin", "end"}));
}

TEST_F(KeloButtonTest, RegionsLimitWhereAPressBeginsAndWhereTheFingerCounts) {
    // A view port covering only the right half of the button's hit area (x from 505).
    auto* port = engine::Node::create();
    port->setContentSize(engine::Size(100, 100));
    port->setPosition(505, 450);
    scene->addChild(port);
    button->setNoteTouchCheckBegin(port);
    port->setPosition(0, 0);  // a snapshot: later moves of the node do not count
    EXPECT_FALSE(pressTaken(495, 505));
    EXPECT_TRUE(pressTaken(515, 505));
    button->setNoteTouchCheckBegin(nullptr);
    EXPECT_TRUE(pressTaken(495, 505));

    port->setPosition(505, 450);
    button->setNoteTouchCheck(port);
    touchDown(515, 505);
    touchMove(500, 505);
    EXPECT_FALSE(button->isFingerInside()) << "outside the region, although on the button";
    touchUp(500, 505);
    step();
    EXPECT_EQ(log.events, (Events{"begin", "out", "end"}));
}

TEST_F(KeloButtonTest, ClickHandlerRemovingTheButtonLeavesTheFrameStepStanding) {
    bool clicked = false;
    button->setClickCallback([&](KeloButton* clickedButton) {
        clicked = true;
        clickedButton->removeFromParent();  // the scene held the only reference
    });
    touchDown(505, 505);
    touchUp(505, 505);
    step(3);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(holder->getChildrenCount(), 0u);
}

// A button that removes itself while it is being drawn, as a look reacting to its state might.
class SelfDismissing : public KeloButton {
public:
    void beforeVisit() override {
        if (dismissNow) dismiss();
    }
    bool dismissNow = false;
};

TEST_F(KeloButtonTest, DismissWhileDrawnRemovesOnTheNextStepAndDrawsNothingMore) {
    engine::RefPtr<SelfDismissing> kept(engine::createAndInit<SelfDismissing>());
    holder->addChild(kept.get());
    step();
    kept->dismissNow = true;
    step();
    EXPECT_TRUE(kept->isDismissed());
    EXPECT_EQ(kept->getParent(), holder) << "still there: it was being drawn";
    step();
    EXPECT_EQ(kept->getParent(), nullptr);

    button->dismiss();  // outside drawing: at once
    EXPECT_EQ(holder->getChildrenCount(), 0u);
}

} // namespace
} // namespace bq::test
