// [Game][Popups] what the dialogs look like, drawn by SDL's software renderer: the backdrop dims
// everything below to 75/255 and the dialog itself is drawn undimmed above it. With
// BQ_POPUP_SHOTS set to a directory, each dialog is also written there as a PNG.
#include <functional>

#include "support/DrawnFrame.h"
#include "support/PopupsFixture.h"

namespace bq::test {
namespace {

class PopupLook : public PopupsFixture {
protected:
    // Draws one frame on black into `frame` (the frames between are not drawn at all, to save time).
    void readFrame(const char* shotName = nullptr) {
        director->setClearColor({0, 0, 0, 255});
        ASSERT_TRUE(frame.draw([this] { step(); }, "BQ_POPUP_SHOTS", shotName));
    }
    ScreenPixel at(engine::Vec2 p) const { return frame.at(p); }

    DrawnFrame frame;
};

TEST_F(PopupLook, EveryDialogDimsTheScreenBelowAndIsDrawnAboveIt) {
    struct Case {
        const char* name;
        strMapData map;
        int index;
        std::function<BasePopup*()> open;
        float settle;  // seconds until the dialog stands still
        bool dims;
    };
    strMapData scoreLevel = level(0, 1, 20, 1000);
    strMapData colourLevel = level(1, 0, 60);
    colourLevel.totalneededpetcolor = 3;
    for (int i = 0; i < 3; ++i) {
        colourLevel.petcolor[i] = i * 2;
        colourLevel.neededcolor[i] = 10 + 5 * i;
    }
    const Case cases[] = {
        {"pause", scoreLevel, 9, [this] { tapNode(pauseButton()); return popup<BasePopup>(kPauseTag); }, 0.6f, true},
        {"out_of_moves", scoreLevel, 9, [this] { layer->onShowGameover(); return popup<BasePopup>(kSaveMeTag); }, 0.6f, true},
        {"out_of_time", colourLevel, 9, [this] { levels->setPlayTime(0); layer->onShowGameover(); return popup<BasePopup>(kSaveMeTag); }, 0.6f, true},
        {"lose", scoreLevel, 9, [this] { hud()->showGameoverPopup(); return popup<BasePopup>(kLoseTag); }, 0.6f, true},
        {"win", scoreLevel, 9, [this] { levels->countUpScore(3000); hud()->showGameWinPoup(); return popup<BasePopup>(kWinTag); }, 3.5f, true},
        {"target", scoreLevel, 9, [this] { hud()->showTarget(); return popup<BasePopup>(kTargetTag); }, 1.6f, true},
        {"target_colours", colourLevel, 9, [this] { hud()->showTarget(); return popup<BasePopup>(kTargetTag); }, 1.6f, true},
        {"mission_completed", scoreLevel, 9, [this] { hud()->showTargetComplete(); return popup<BasePopup>(kTargetTag); }, 1.6f, true},
        {"hint", scoreLevel, 0, [this] { hud()->showTutorial(kTutLink); return popup<BasePopup>(kTutorialTag); }, 1.1f, false},
    };
    // The coin label at the top left and the level caption at the bottom left lie outside every dialog.
    const engine::Vec2 outside[] = {{330, 1960}, {200, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playLevel(c.map, c.index);
        readFrame();
        ScreenPixel before[2] = {at(outside[0]), at(outside[1])};
        BasePopup* dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        stepFor(c.settle);
        readFrame(c.name);
        for (int i = 0; i < 2; ++i) {
            ScreenPixel now = at(outside[i]);
            // 180 of 255 black above leaves 75/255 of the brightness; the hint does not dim.
            const int keep = c.dims ? 75 : 255;
            EXPECT_NEAR(now.r, before[i].r * keep / 255, 3) << "point " << i;
            EXPECT_NEAR(now.g, before[i].g * keep / 255, 3) << "point " << i;
            EXPECT_NEAR(now.b, before[i].b * keep / 255, 3) << "point " << i;
        }
        // The dialog's own art at its middle (the hint's bubble) is not dimmed: brighter than
        // anything dimmed can be.
        engine::Node* art = c.dims ? dialog->getBackground() : dialog->getBackground()->getChildren().front();
        ScreenPixel middle = at(centreOf(art));
        EXPECT_GT(middle.r + middle.g + middle.b, 3 * 80) << "the dialog is drawn above its backdrop";
    }
}

} // namespace
} // namespace bq::test
