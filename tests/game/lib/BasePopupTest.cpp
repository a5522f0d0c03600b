// [Game][Popups] the popup base: open and close reports, close types, touch blocking, banner;
// the popup manager's names.
#include "Lib/BasePopup.h"
#include "Lib/PopupManager.h"
#include "support/PopupsFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/Layer.h"

namespace bq::test {
namespace {

// A dialog on the lose popup's art that records when its open hook runs.
class ProbePopup : public BasePopup {
public:
    using BasePopup::init;
    // The fixed picture name lets the first test look the same frame up in the sprite frame cache
    // and compare its size with the popup's.
    bool init() override { return BasePopup::init("box_lose.png"); }
    // Takes a snapshot of the clock and of the number of reports at the moment the hook runs. With
    // a report list attached, 0 would mean the hook ran before the owner was told and 1, on a
    // first opening, that it ran after; -1 means no list was attached.
    void todoAfterShow() override {
        afterShowAt = engine::Director::getInstance()->getElapsedTime();
        reportsBeforeHook = reports ? static_cast<int>(reports->reports.size()) : -1;
    }
    double afterShowAt = -1;
    int reportsBeforeHook = -1;
    PopupReports* reports = nullptr;
};

// Counts every touch that reaches the screen below the popup.
class Below : public engine::Layer {
public:
    bool init() override {
        if (!Layer::init()) return false;
        listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++began;
            return true;
        };
        // Scene graph priority ranks listeners by drawing order, so a popup drawn above this layer
        // is offered each touch first, and a touch it swallows never raises the count.
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
        return true;
    }
    int began = 0;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener;
};

class BasePopupTest : public PopupsFixture {
protected:
    // The order of the children matters: the counting layer goes in first and the popup second, so
    // the popup lies on top. The same report list serves as the popup's listener and as what the
    // hook counts.
    void SetUp() override {
        PopupsFixture::SetUp();
        below = engine::createAndInit<Below>();
        scene->addChild(below);
        probe = engine::createAndInit<ProbePopup>();
        ASSERT_NE(probe, nullptr);
        probe->reports = &reports;
        probe->setPopListener(&reports);
        scene->addChild(probe);
        step();
    }
    engine::Vec2 inside() const { return centreOf(probe->getBackground()); }
    // A point near the window's lower-left corner, far from the picture, which is centred on (768,
    // 1024).
    engine::Vec2 outside() const { return {20, 20}; }

    ProbePopup* probe = nullptr;
    Below* below = nullptr;
    PopupReports reports;
};

TEST_F(BasePopupTest, StartsHiddenWithTheFramesSizeAndTakesNoTouches) {
    EXPECT_FALSE(probe->isVisible());
    EXPECT_FALSE(probe->isShow());
    EXPECT_FALSE(probe->hasTouchListener());
    EXPECT_EQ(probe->getPopCloseType(), kCloseTouchOutside);
    auto* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("box_lose.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(probe->getBackgroundSize(), frame->getOriginalSize());
    EXPECT_GT(probe->getBackgroundSize().width, 0);
    EXPECT_EQ(probe->getBackground()->getPosition(), engine::Vec2(768, 1024));
    EXPECT_EQ(probe->getBackdrop()->getOpacity(), 180);
    // A popup that was never shown must let touches through, so this tap has to be counted below
    // it.
    tapAt(outside());
    EXPECT_EQ(below->began, 1);
}

TEST_F(BasePopupTest, ReportsOpeningAndClosingHalfASecondAfterShowAndHide) {
    double shownAt = director->getElapsedTime();
    probe->Show();
    EXPECT_TRUE(probe->isShow());
    EXPECT_TRUE(probe->isVisible());
    EXPECT_EQ(probe->getBackground()->getScale(), 0);
    // Stops just short of the half second, and the next 0.1 s goes just past it: nothing reported
    // at 0.45 s, one report by 0.55 s. The recorded time then narrows this to within two frames,
    // about 0.033 s.
    stepFor(0.45f);
    EXPECT_EQ(reports.count("open"), 0);
    stepFor(0.1f);
    ASSERT_EQ(reports.count("open"), 1);
    EXPECT_NEAR(reports.reports[0].at - shownAt, 0.5, 2.0 / 60);
    EXPECT_EQ(reports.reports[0].popup, probe);
    // The hook runs after the owner was told, in the same frame.
    EXPECT_EQ(probe->reportsBeforeHook, 1);
    // Equal clock readings show that hook and report share a frame, because the director's elapsed
    // time moves on with the frames.
    EXPECT_DOUBLE_EQ(probe->afterShowAt, reports.reports[0].at);
    EXPECT_FLOAT_EQ(probe->getBackground()->getScale(), 1);

    double hiddenAt = director->getElapsedTime();
    probe->Hide();
    stepFor(0.45f);
    // Until the closing has run its half second the popup still counts as shown and keeps its
    // touch listener, so callers can't take isShow() turning false as the immediate result of
    // Hide().
    EXPECT_TRUE(probe->isShow());
    EXPECT_TRUE(probe->hasTouchListener());
    stepFor(0.1f);
    ASSERT_EQ(reports.count("close"), 1);
    EXPECT_NEAR(reports.reports[1].at - hiddenAt, 0.5, 2.0 / 60);
    EXPECT_FALSE(probe->isShow());
    EXPECT_FALSE(probe->isVisible());
    EXPECT_FALSE(probe->getBackground()->isVisible());
    EXPECT_FALSE(probe->hasTouchListener());
    tapAt(outside());
    EXPECT_EQ(below->began, 1);  // touches reach the screen again
}

TEST_F(BasePopupTest, TheOwnerIsToldBeforeTheTouchListenerGoes) {
    struct Checker : EventPopup {
        void onPopupOpen(engine::Node*) override {}
        // Reads the listener's state from inside the close report itself, the one moment at which
        // the order can be seen. As the flag starts false, a report that never came would fail the
        // test as well.
        void onPopupClose(engine::Node* node) override { listenerStillThere = static_cast<BasePopup*>(node)->hasTouchListener(); }
        bool listenerStillThere = false;
    } checker;
    probe->setPopListener(&checker);
    probe->Show();
    stepFor(0.6f);
    probe->Hide();
    stepFor(0.6f);
    EXPECT_TRUE(checker.listenerStillThere);
    EXPECT_FALSE(probe->hasTouchListener());
}

TEST_F(BasePopupTest, CloseTypesDecideWhatATouchOutsideDoes) {
    struct Case {
        ePopupCloseType type;
        bool touchInside;
        bool closes;
    };
    // Each row gives a close type, where the finger lands and whether that closes the popup. In
    // the first row a tap at (20, 20) must leave isShow() false and exactly one close report 0.6 s
    // later; in the second the same type ignores a tap on the picture.
    const Case cases[] = {
        {kCloseTouchOutside, false, true},          {kCloseTouchOutside, true, false},
        {kCloseControlsOnly, false, false},         {kCloseControlsOnly, true, false},
        {kCloseControlsOnlyLevelEnd, false, false}, {kCloseControlsOnlyLevelEnd, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "close type " << c.type << (c.touchInside ? " inside" : " outside"));
        probe->setPopCloseType(c.type);
        // All rows share one popup, so reports and touch count start from zero each time;
        // otherwise the close from an earlier row would be counted again.
        reports.reports.clear();
        below->began = 0;
        probe->Show();
        stepFor(0.6f);
        tapAt(c.touchInside ? inside() : outside());
        stepFor(0.6f);
        EXPECT_EQ(probe->isShow(), !c.closes);
        EXPECT_EQ(reports.count("close"), c.closes ? 1 : 0);
        EXPECT_EQ(below->began, 0) << "every touch that reaches the popup is swallowed";
        // Rows that leave the popup open close it by hand, so that the next Show() starts from a
        // hidden popup. The report this causes is cleared at the top of the next row.
        if (probe->isShow()) {
            probe->Hide();
            stepFor(0.6f);
        }
    }
}

TEST_F(BasePopupTest, NothingBelowReactsWhileTheDialogOpensOrCloses) {
    // With this type the taps themselves can't close the popup, so the opening, open and closing
    // phases each last as long as the steps below say.
    probe->setPopCloseType(kCloseControlsOnlyLevelEnd);
    probe->Show();
    step();
    tapAt(outside());  // opening
    stepFor(0.6f);
    tapAt(inside());  // open
    probe->Hide();
    step();
    tapAt(outside());  // closing
    EXPECT_EQ(below->began, 0);
    stepFor(0.6f);
    tapAt(outside());
    EXPECT_EQ(below->began, 1);
}

// Closings overlap here. The second tap comes about 0.2 s into the first closing; at about 0.55 s
// the first has ended and the second has not, and by about 0.8 s both have. An owner must
// therefore cope with two close reports for one Show().
TEST_F(BasePopupTest, ASecondTouchOutsideWhileClosingClosesAgainAndReportsTwice) {
    probe->Show();
    stepFor(0.6f);
    tapAt(outside());
    stepFor(0.2f);
    EXPECT_TRUE(probe->hasTouchListener());
    tapAt(outside());  // still swallowed: the dialog is closing
    EXPECT_EQ(below->began, 0);
    stepFor(0.35f);
    EXPECT_EQ(reports.count("close"), 1);  // the first close has ended
    EXPECT_FALSE(probe->hasTouchListener());
    stepFor(0.25f);
    EXPECT_EQ(reports.count("close"), 2);
    EXPECT_FALSE(probe->isShow());
    EXPECT_FALSE(probe->isVisible());
    tapAt(outside());
    EXPECT_EQ(below->began, 1);
}

TEST_F(BasePopupTest, WithoutAListenerItOpensAndClosesSilently) {
    probe->setPopListener(nullptr);
    probe->Show();
    stepFor(0.6f);
    // The time starts at -1, so a value of 0 or more proves that the hook runs even with nobody to
    // report to.
    EXPECT_GE(probe->afterShowAt, 0);
    probe->Hide();
    stepFor(0.6f);
    EXPECT_TRUE(reports.reports.empty());
    EXPECT_FALSE(probe->isShow());
}

TEST_F(BasePopupTest, EveryShowAsksForTheBannerAdvert) {
    for (int i = 1; i <= 2; ++i) {
        probe->Show();
        stepFor(0.6f);
        probe->Hide();
        stepFor(0.6f);
        // The running total equals the number of openings, 1 and then 2, so Show() asks once and
        // Hide() adds nothing.
        EXPECT_EQ(platform->advertCount("showAd"), i);
    }
}

TEST_F(BasePopupTest, ShowingAgainReplacesTheTouchListener) {
    probe->Show();
    stepFor(0.6f);
    probe->Show();  // the earlier listener goes; one touch is taken once
    stepFor(0.6f);
    probe->setPopCloseType(kCloseTouchOutside);
    tapAt(outside());
    stepFor(0.6f);
    EXPECT_EQ(reports.count("close"), 1);
    // A listener left over from the first Show() would still be registered after the close and be
    // found here.
    EXPECT_FALSE(director->getEventDispatcher()->hasListenersFor(probe));
}

TEST(PopupManager, ShowAndHidePostTheSameNotificationToItsListeners) {
    struct Screen : engine::Ref {
        void onShop(engine::Ref* object) {
            ++heard;
            lastObject = object;
        }
        int heard = 0;
        // Starts as a non-null marker that is never dereferenced, so finding nullptr later proves
        // the handler really was passed null.
        engine::Ref* lastObject = reinterpret_cast<engine::Ref*>(1);
    } screen;
    PopupManager* manager = PopupManager::getInstance();
    manager->addListener(&screen, &Screen::onShop, "show_shop");
    manager->showPopup("show_shop");
    manager->hidePopup("show_shop");
    // Nobody listens under this name, so the count stays at the 2 reached by the show and hide
    // calls above: hiding posts the plain name, not a "hide_" variant.
    manager->showPopup("hide_shop");
    EXPECT_EQ(screen.heard, 2);
    EXPECT_EQ(screen.lastObject, nullptr);
    // The listener is a local object, so it must be taken off the shared manager before the test
    // ends and the object is gone.
    manager->removeListener(&screen, "show_shop");
    manager->showPopup("show_shop");
    EXPECT_EQ(screen.heard, 2);
}

} // namespace
} // namespace bq::test
