// [Game][Popups] the HUD's controls: pause and its popup, the sound switches, shuffle, booster
// drag, the hint bubble, and the order of the popups on the HUD.
#include "support/PopupsFixture.h"
#include "screens/PopupCoinShop.h"
#include "engine/AudioEngine.h"
#include "engine/Label.h"
#include "engine/Scheduler.h"
#include "engine/Settings.h"

namespace bq::test {
namespace {

// Taps and drags the controls around the play field and checks what the HUD, its popups and its
// listener do in response. A typical test starts a level, puts a counting listener on the HUD,
// clears the platform or audio log, acts, and reads the counters, popup states and log. Popups and
// the hint bubble move over time, so the tests step frames between a tap and a check of the
// finished movement. Effects expected at once, such as a resume or a stored setting, are checked
// before further frames run.
class HudControls : public PopupsFixture {
protected:
    bool isPausedNode(engine::Node* node) const { return director->getScheduler()->isTargetPaused(node); }
};

TEST_F(HudControls, PopupsSitOnTheHudInTheirOrderWithTheirTagsAndZ) {
    startLevel(level(0, 1, 20));
    struct Expected {
        int tag;
        int z;
    };
    // Creation order: pause, lose, out of moves, target, hint, coin shop; later children of equal
    // z draw above.
    const Expected order[] = {{kLoseTag, 10000},     {kSaveMeTag, 10000}, {kTargetTag, 10000},
                              {kTutorialTag, 10000}, {kShopTag, 10000},   {kPauseTag, 899999}};
    std::vector<int> drawn;
    // The HUD has other children too, and the cast picks out the popups in the order they are
    // drawn.
    for (engine::Node* child : hud()->getChildren())
        if (dynamic_cast<BasePopup*>(child)) drawn.push_back(child->getTag());
    // Has to stop the test on a mismatch, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(drawn.size(), std::size(order));
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i], order[i].tag) << "drawn at " << i;
        EXPECT_EQ(hud()->getChildByTag(order[i].tag)->getLocalZOrder(), order[i].z);
    }
    EXPECT_NE(popup<PopupPause>(kPauseTag), nullptr);
    EXPECT_NE(popup<PopTutorial>(kTutorialTag), nullptr);
    EXPECT_EQ(hud()->getChildByTag(kWinTag), nullptr) << "built only when the level is won";
    EXPECT_NE(popup<PopupCoinShop>(kShopTag), nullptr);

    // The win popup is created here, later than the others of its z value, so it lands above them
    // but still below the pause popup with its much higher z.
    hud()->showGameWinPoup();
    EXPECT_EQ(hud()->getChildren().back()->getTag(), kPauseTag);
    auto* win = popup<PopupWin>(kWinTag);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->getLocalZOrder(), 10000);
    // Of the popups at z 10000 the win popup is drawn last.
    const auto& children = hud()->getChildren();
    EXPECT_EQ(children[children.size() - 2], win);
}

TEST_F(HudControls, PausingTwicePausesOnceAndATouchOutsideChangesNothing) {
    // A time-limited level of 60 s, so that a clock running on behind the pause would show.
    playLevel(level(0, 0, 60));
    CountingEventHud spy(layer);
    hud()->setListener(&spy);
    auto* pause = popup<PopupPause>(kPauseTag);
    ASSERT_NE(pause, nullptr);

    tapNode(pauseButton());
    EXPECT_TRUE(pause->isShow());
    EXPECT_TRUE(hud()->getIsPaused());
    EXPECT_TRUE(isPausedNode(hud()));
    EXPECT_TRUE(isPausedNode(layer));
    EXPECT_TRUE(layer->getIsInputLocked());
    EXPECT_EQ(spy.pauses, 1);
    // Lets the popup finish opening before the clock is read and the next touch is sent.
    stepFor(0.6f);
    const int timeLeft = levels->getCurrentData().timeLeft;

    // On the dimmed screen beside the dialog: the dialog stays, so the pause is never invisible.
    tapAt({20, 1000});
    stepFor(0.6f);
    EXPECT_TRUE(pause->isShow());
    EXPECT_FALSE(pause->isClosing());
    // Two seconds are enough for a running clock to lose whole seconds, so an unchanged value
    // shows that it stands still.
    stepFor(2);
    EXPECT_EQ(levels->getCurrentData().timeLeft, timeLeft) << "the clock stays still";
    EXPECT_TRUE(isPausedNode(layer));
    EXPECT_EQ(spy.resumes, 0);

    // The pause button pressed again while paused pauses nothing twice.
    hud()->onSelected(pauseButton());
    // The handler was called directly, without a tap, so its own check for an open pause is what
    // keeps the counter at 1.
    EXPECT_TRUE(pause->isShow());
    EXPECT_EQ(spy.pauses, 1);
    stepFor(0.6f);

    // Empties the log of what opening the popup reported, so the comparisons below see the resume
    // alone.
    platform->clear();
    tapNode(item(pause->getMenu(), "resume"));
    // The game resumes with the tap itself, while the dialog takes some more frames to close. That
    // is why isShow is checked only after the wait.
    EXPECT_EQ(spy.resumes, 1);
    EXPECT_FALSE(hud()->getIsPaused());
    EXPECT_FALSE(isPausedNode(hud()));
    EXPECT_FALSE(isPausedNode(layer));
    EXPECT_FALSE(layer->getIsInputLocked());
    EXPECT_EQ(platform->events, (std::vector<AnalyticsEvent>{{"UX_Pause", "goResume", "Resume", 1}}));
    EXPECT_EQ(platform->flurry, (std::vector<std::string>{"goResume"}));
    EXPECT_EQ(platform->advertCount("hideAd"), 1);
    stepFor(0.6f);
    EXPECT_FALSE(pause->isShow());
    stepFor(2);
    EXPECT_LT(levels->getCurrentData().timeLeft, timeLeft) << "the clock runs again";
}

TEST_F(HudControls, PauseAndShuffleAreRefusedOnceTheLevelIsOver) {
    playLevel(level(0, 1, 20));
    CountingEventHud spy(layer);
    hud()->setListener(&spy);
    // The level starts with 20 moves, so this brings it to 0 without playing a chain.
    levels->addStep(-20);  // out of moves
    tapNode(pauseButton());
    tapNode(shuffleButton());
    EXPECT_FALSE(popup<PopupPause>(kPauseTag)->isShow());
    EXPECT_EQ(spy.pauses, 0);
    EXPECT_EQ(spy.reorders, 0);
}

// Index 0 of a switch means on and index 1 means off. The expected action names the state after
// the tap, so a switch that starts on reports an Off action.
TEST_F(HudControls, SoundSwitchesStartAsSetAndStoreTheirNewStateAtOnce) {
    struct Case {
        const char* name;
        bool startsOn;
        const char* key;
        const char* action;
    };
    const Case cases[] = {
        {"itemeffect", true, "iseffect", "SoundEffect_Off"},
        {"itemeffect", false, "iseffect", "SoundEffect_On"},
        {"itemmusic", true, "ismusic", "SoundMusic_Off"},
        {"itemmusic", false, "ismusic", "SoundMusic_On"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.startsOn ? " on" : " off"));
        bool music = std::string(c.name) == "itemmusic";
        // The state has to be set before the level starts, since the switches are expected to show
        // it as soon as the popup can be reached.
        if (music) levels->setIsMusic(c.startsOn);
        else levels->setIsEffect(c.startsOn);
        // With music off from the start, no track of an earlier level is left to resume.
        if (music && !c.startsOn) GameManager::getInstance()->stopSound("");
        playLevel(level(0, 1, 20));
        auto* pause = popup<PopupPause>(kPauseTag);
        auto* toggle = dynamic_cast<engine::MenuItemToggle*>(item(pause->getMenu(), c.name));
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->getSelectedIndex(), c.startsOn ? 0u : 1u);

        tapNode(pauseButton());
        stepFor(0.6f);
        platform->clear();
        // Cleared after the pause popup has opened, so that the history holds only what the switch
        // itself starts.
        audio->clearHistory();
        tapNode(toggle);
        EXPECT_EQ(toggle->getSelectedIndex(), c.startsOn ? 1u : 0u);
        EXPECT_EQ(music ? levels->getIsMusic() : levels->getIsEffect(), !c.startsOn);
        // Reloading discards what is held in memory, so the new value is found only if the tap has
        // already stored it. The default passed below is the old state, so a missing key fails the
        // check as well.
        engine::Settings::getInstance()->reload();
        EXPECT_EQ(engine::Settings::getInstance()->getBoolForKey(c.key, c.startsOn), !c.startsOn);
        EXPECT_EQ(platform->events, (std::vector<AnalyticsEvent>{{"UX_Pause", c.action, c.action, 1}}));
        EXPECT_EQ(platform->flurry, (std::vector<std::string>{c.action}));
        // Switching music off pauses the current track rather than stopping it, which leaves
        // something to resume later.
        if (music && c.startsOn) {
            int track = GameManager::getInstance()->getBackgroundAudioId();
            EXPECT_EQ(engine::AudioEngine::getState(track), engine::AudioState::PAUSED);
        } else if (music) {
            // Nothing was playing to resume: the menus' music starts.
            ASSERT_FALSE(audio->history().empty());
            EXPECT_EQ(audio->history().back().file, "sounds/bg_happy_jungle.mp3");
            EXPECT_TRUE(audio->history().back().loop);
        }
        EXPECT_TRUE(pause->isShow()) << "the switches leave the dialog open";
    }
}

// The index counts from 0, so index 2 is the third level and the first one with the button. The
// hidden button is also disabled, and a tap on its place reaches no listener.
TEST_F(HudControls, ShuffleButtonIsHiddenOnTheFirstTwoLevels) {
    for (int index : {0, 1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "level " << index + 1);
        playLevel(level(0, 1, 20), index);
        CountingEventHud spy(layer);
        hud()->setListener(&spy);
        bool shown = index >= 2;
        auto* shuffle = dynamic_cast<engine::MenuItem*>(shuffleButton());
        ASSERT_NE(shuffle, nullptr);
        EXPECT_EQ(shuffle->isVisible(), shown);
        EXPECT_EQ(shuffle->isEnabled(), shown);
        tapNode(shuffle);
        EXPECT_EQ(spy.reorders, shown ? 1 : 0);
        tapNode(shuffle);
        EXPECT_EQ(spy.reorders, shown ? 2 : 0) << "free and as often as wanted";
    }
}

TEST_F(HudControls, ShuffleClosesTheShuffleHintFirst) {
    playLevel(level(0, 1, 20), 2);
    CountingEventHud spy(layer);
    hud()->setListener(&spy);
    hud()->showTutorial(kTutShuffle);
    stepFor(1.1f);
    ASSERT_TRUE(hud()->isTutorialShowingStep(kTutShuffle));
    tapNode(shuffleButton());
    // The shuffle is reported with the tap, before the hint has slid out. The hint counts as
    // showing until its bubble is gone, so that is read after the wait.
    EXPECT_EQ(spy.reorders, 1);
    stepFor(1.1f);
    EXPECT_FALSE(hud()->getIsShowTut());
    EXPECT_FALSE(hud()->isTutorialOpen());
}

// The reach is tested per axis and excludes 30 itself. An offset of (29, -29) is accepted although
// it is about 41 points away, while (30, 0) is refused, and in (-31, 10) one axis out of range is
// enough. A booster starts with two uses, so spending both leaves "x0" and nothing to pick up.
TEST_F(HudControls, BoosterIsPickedUpOnlyWithUsesLeftAndWithinThirtyPoints) {
    struct Case {
        int usesSpent;
        engine::Vec2 offset;
        bool pickedUp;
    };
    const Case cases[] = {
        {0, {0, 0}, true},   {1, {29, -29}, true}, {2, {0, 0}, false},
        {0, {30, 0}, false}, {0, {0, -30}, false}, {0, {-31, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spent " << c.usesSpent << " at (" << c.offset.x << ", " << c.offset.y << ")");
        startLevelWithBoosters(level(0, 1, 20), 3, {true, false, false, false});
        // Waits until the target popup shown at the start of the level is gone.
        stepFor(4.5f);
        startTicking();
        for (int i = 0; i < c.usesSpent; ++i) levels->useItem(0);
        step();
        engine::Node* icon = hud()->getChildByTag(kBoosterIconTagBase);
        ASSERT_NE(icon, nullptr);
        if (c.usesSpent == 2) {
            EXPECT_EQ(dynamic_cast<engine::Label*>(hud()->getChildByTag(kBoosterUsesTagBase))->getString(), "x0");
        }
        // A copy of the resting place, needed because the icon itself moves with the finger.
        engine::Vec2 slot = icon->getPosition();
        audio->clearHistory();
        touchDown(slot.x + c.offset.x, slot.y + c.offset.y);
        EXPECT_EQ(hud()->isItemUsing(), c.pickedUp);
        EXPECT_EQ(playedCount("sounds/move_to_bomb.mp3"), c.pickedUp ? 1 : 0);
        touchMove(700, 1500);
        // The icon jumps to the finger when it was picked up and otherwise stays in its slot.
        EXPECT_EQ(icon->getPosition(), c.pickedUp ? engine::Vec2(700, 1500) : slot);
        touchUp(700, 1500);
        EXPECT_FALSE(hud()->isItemUsing());
    }
}

TEST_F(HudControls, ABoosterDroppedOnAPetIsUsedAndOneDroppedElsewhereFliesBack) {
    for (bool onPet : {false, true}) {
        SCOPED_TRACE(onPet ? "on a pet" : "on nothing");
        startLevelWithBoosters(level(0, 1, 20), 3, {true, true, false, false});
        stepFor(4.5f);
        startTicking();
        CountingEventHud spy(layer);
        hud()->setListener(&spy);
        if (onPet) placePet(700, 1200, kPetColorDog);
        step();
        engine::Node* icon = hud()->getChildByTag(kBoosterIconTagBase + 1);
        engine::Vec2 slot = icon->getPosition();
        touchDown(slot.x, slot.y);
        touchMove(700, 1200);
        touchUp(700, 1200);
        // The drop is reported to the listener in both cases. Whether a pet lies under it decides
        // if a use is spent, from 2 to 1, or the icon flies back.
        EXPECT_EQ(spy.uses, 1);
        if (onPet) {
            EXPECT_EQ(levels->getCurrItems()[1], 1);
            EXPECT_EQ(icon->getPosition(), slot) << "a used booster snaps back at once";
            EXPECT_EQ(spy.itemUps, 0);
        } else {
            EXPECT_EQ(levels->getCurrItems()[1], 2);
            EXPECT_EQ(spy.itemUps, 1);
            // The flight home takes longer than 0.5 s and is over by 1.05 s, so it is checked once
            // on the way and once after landing.
            stepFor(0.5f);
            EXPECT_GT(icon->getPosition().distance(slot), 1.0f) << "still on its way";
            stepFor(0.55f);
            EXPECT_LT(icon->getPosition().distance(slot), 0.01f);
        }
        EXPECT_EQ(levels->getCurrItems()[0], 2) << "the other booster is untouched";
    }
}

// The bubble moves from x 0 to 768 in about a second, and 1.05 s leaves a little room for the last
// frame. The backdrop stays at opacity 0, so the board is not dimmed.
TEST_F(HudControls, HintSlidesInWithoutPausingAndATouchOnTheBoardClosesIt) {
    playLevel(level(0, 1, 20), 0);
    CountingEventHud spy(layer);
    hud()->setListener(&spy);
    auto* hint = popup<PopTutorial>(kTutorialTag);
    ASSERT_NE(hint, nullptr);
    platform->clear();
    hud()->showTutorial(kTutLink);
    EXPECT_TRUE(hud()->getIsShowTut());
    EXPECT_EQ(hud()->getCurrTutType(), kTutLink);
    EXPECT_EQ(hint->getTipLabel()->getString(), "Link the 3 pets to eliminate them");
    EXPECT_EQ(hint->getBackdrop()->getOpacity(), 0);
    EXPECT_EQ(platform->adverts, (std::vector<std::string>{"hideAd"}));
    EXPECT_FLOAT_EQ(hint->getBackground()->getPositionX(), 0);
    stepFor(1.05f);
    EXPECT_FLOAT_EQ(hint->getBackground()->getPositionX(), 768);
    EXPECT_EQ(spy.pauses, 0) << "a hint never pauses the board";
    EXPECT_FALSE(isPausedNode(hud()));

    // The bubble takes no touches: this one reaches the board, which dismisses the hint.
    tapAt({700, 900});
    EXPECT_TRUE(hud()->getIsShowTut()) << "until the bubble has slid out";
    stepFor(1.05f);
    EXPECT_FALSE(hud()->getIsShowTut());
    EXPECT_FALSE(hint->isVisible());
    // Closing a hint reports a resume although opening it reported no pause, so the two counters
    // do not pair up.
    EXPECT_EQ(spy.resumes, 1);
    EXPECT_TRUE(hud()->getMenu()->isEnabled());
}

// A closing hint normally reports a resume, which here would start the board behind the pause
// popup. The pause comes 10 frames into the slide, so the bubble finishes leaving while the HUD is
// already paused, within the 1.2 s.
TEST_F(HudControls, AHintClosingBehindThePausePopupResumesNothing) {
    playLevel(level(0, 1, 20), 0);
    CountingEventHud spy(layer);
    hud()->setListener(&spy);
    hud()->showTutorial(kTutLink);
    stepFor(1.05f);
    tapAt({700, 900});                 // dismisses the hint: its bubble slides out for 1 s
    step(10);
    tapNode(pauseButton());            // paused while the bubble is still leaving
    ASSERT_EQ(spy.pauses, 1);
    stepFor(1.2f);
    EXPECT_FALSE(hud()->getIsShowTut());
    EXPECT_EQ(spy.resumes, 0) << "the board stays paused behind the pause popup";
    EXPECT_TRUE(isPausedNode(hud()));
    EXPECT_TRUE(layer->getIsInputLocked());
}

TEST_F(HudControls, PickingUpOneBoosterLeavesTheOtherFlyingHome) {
    startLevelWithBoosters(level(0, 1, 20), 3, {true, true, false, false});
    stepFor(4.4f);  // past the target popup
    startTicking();
    engine::Node* bomb = hud()->getChildByTag(kBoosterIconTagBase);
    engine::Node* magic = hud()->getChildByTag(kBoosterIconTagBase + 1);
    // Both icons are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(bomb && magic);
    // Booster 0, flying home from a drop that was not used, passes over slot 1 just as
    // booster 1 is picked up there (booster 1 wins when both are under the finger).
    bomb->setPosition(magic->getPosition() + engine::Vec2(10, 10));
    bomb->runAction(engine::MoveTo::create(1, hud()->getPosByTag(50)));
    // The finger comes down where both icons are within reach, since booster 0 is only 10 points
    // off on each axis. Picking up booster 1 must not stop the other's movement, or booster 0
    // would stay stranded away from its slot.
    touchDown(magic->getPositionX(), magic->getPositionY());
    touchUp(magic->getPositionX(), magic->getPositionY());
    stepFor(1.2f);
    // The flight lasts 1 s and has ended by now, so the icon must be exactly in its slot.
    EXPECT_EQ(bomb->getPosition(), hud()->getPosByTag(50));
}

// Index 3 is the fourth level. A refused hint leaves no trace: the popup stays closed and the
// current hint type remains kTutNone.
TEST_F(HudControls, HintsAreRefusedFromTheFourthLevelOn) {
    playLevel(level(0, 1, 20), 3);
    hud()->showTutorial(kTutLink);
    step();
    EXPECT_FALSE(hud()->getIsShowTut());
    EXPECT_EQ(hud()->getCurrTutType(), kTutNone);
    EXPECT_FALSE(popup<PopTutorial>(kTutorialTag)->isShow());
}

} // namespace
} // namespace bq::test
