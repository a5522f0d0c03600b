// [Game][Hints] when the hints of the first levels open: never under a finger, and not again
// straight after the shuffle they asked for.
#include "support/PopupsFixture.h"

namespace bq::test {
namespace {

class Hints : public PopupsFixture {
protected:
    // Steps for `seconds`; true when a hint was showing in any of those frames.
    bool hintShownWithin(float seconds) {
        bool shown = false;
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            step();
            shown = shown || hud()->getIsShowTut();
        }
        return shown;
    }
};

TEST_F(Hints, NoHintOpensDuringADragAndItsIdleTimeCountsFromTheRelease) {
    playLevel(level(0, 1, 20), 0);  // the first level shows how to link after 5 s idle
    auto row = placeRow(3, 300, 800, kPetColorPig);
    touchDown(row[0]->getPositionX(), 800);
    bool shownDuringDrag = false;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        touchMove(row[0]->getPositionX() + static_cast<float>(frame % 2), 800);  // the finger wanders on the pet
        step();
        shownDuringDrag = shownDuringDrag || hud()->getIsShowTut();
    }
    EXPECT_FALSE(shownDuringDrag);
    touchUp(row[0]->getPositionX(), 800);
    EXPECT_FALSE(hintShownWithin(4.5f)) << "5 s of idle time from the release";
    EXPECT_TRUE(hintShownWithin(1));
}

TEST_F(Hints, AfterTheShuffleTheShuffleHintWaitsAWholeIdlePeriod) {
    playLevel(level(0, 1, 20), 2);  // the third level points at the shuffle button
    ASSERT_TRUE(hintShownWithin(5.5f));
    ASSERT_TRUE(hud()->isTutorialShowingStep(kTutShuffle));
    stepFor(8);  // the player looks at it a while
    tapNode(shuffleButton());
    stepFor(1.1f);  // the bubble slides out
    EXPECT_FALSE(hud()->getIsShowTut());
    EXPECT_FALSE(hintShownWithin(8)) << "the idle time starts again from the shuffle";
    EXPECT_TRUE(hintShownWithin(2));
}

} // namespace
} // namespace bq::test
