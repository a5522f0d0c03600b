// [Game][Popups] the target popup's drop-in at the start and its mission-completed mode; the win
// popup's stars, scores, advert and sound.
#include <cstddef>
#include <set>

#include "support/PopupsFixture.h"
#include "engine/Armature.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"

namespace bq::test {
namespace {

// Starts levels through the shared popup fixture and samples the target and win popups as the
// clock is stepped. The accessors look a popup up by its tag on each call instead of keeping a
// pointer, so a test that starts a second level does not go on using the first one's popup.
class TargetAndWin : public PopupsFixture {
protected:
    PopupTarget* target() const { return popup<PopupTarget>(kTargetTag); }
    PopupWin* win() const { return popup<PopupWin>(kWinTag); }
    // The background's sprites showing `frame`, in drawing order.
    static std::vector<engine::Sprite*> spritesShowing(const engine::Node* parent, const char* frame) {
        auto* wanted = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        std::vector<engine::Sprite*> found;
        for (engine::Node* child : parent->getChildren())
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child); sprite && wanted && sprite->isFrameDisplayed(wanted))
                found.push_back(sprite);
        return found;
    }
    // A null node or one that is not a label gives "<no label>", so a missing child shows up as a
    // readable mismatch instead of a crash.
    static std::string text(const engine::Node* node) {
        auto* label = dynamic_cast<const engine::Label*>(node);
        return label ? label->getString() : "<no label>";
    }
};

TEST_F(TargetAndWin, TargetPopupSwallowsEveryTouchForItsFourPointThreeSeconds) {
    // Taken before the level starts. The waits below are worked out from this moment, so frames
    // spent in the helpers are counted too: if 0.1 s has already passed, the first wait is 3.5 s
    // and still ends at 3.6 s.
    const double start = director->getElapsedTime();
    startLevel(level(0, 1, 20), 3, true, false);
    ASSERT_NE(target(), nullptr);
    EXPECT_TRUE(target()->isVisible());
    std::vector<Pet*> row = placeRow(3, 400, 900, kPetColorPanda);
    stepFor(3.6f - static_cast<float>(director->getElapsedTime() - start));
    startTicking();  // the board has started at 3.5 s
    dragThrough(row);
    step();
    EXPECT_EQ(layer->getChainHead(), nullptr);
    EXPECT_EQ(levels->getCurrentData().movesLeft, 20) << "no chain was made under the popup";
    EXPECT_TRUE(target()->isVisible());

    // 4.25 s and 4.4 s bracket the 4.3 s at which the popup goes, leaving room for whole frames on
    // either side.
    stepFor(4.25f - static_cast<float>(director->getElapsedTime() - start));
    EXPECT_TRUE(target()->isVisible());
    EXPECT_TRUE(target()->hasTouchListener());
    stepFor(4.4f - static_cast<float>(director->getElapsedTime() - start));
    EXPECT_FALSE(target()->isVisible());
    EXPECT_FALSE(target()->hasTouchListener());
    // The same pet that ignored the drag now starts a chain, which shows that the popup was what
    // held the touches back.
    touchDown(row[0]->getPositionX(), row[0]->getPositionY());
    EXPECT_EQ(layer->getChainHead(), row[0]) << "the board takes touches again";
    EXPECT_EQ(platform->advertCount("showAd"), 0) << "the target popup asks for no banner";
}

TEST_F(TargetAndWin, TargetPopupDropsInFromAboveAndLeavesBelow) {
    startLevel(level(0, 1, 20), 3, true, false);
    engine::Sprite* background = target()->getBackground();
    const float bh = target()->getBackgroundSize().height;
    EXPECT_GT(background->getPositionY(), 2048.0f);
    // The waits add up to 1.45, 2.85 and 4.35 s: after the drop, late in the rest, and just past
    // the end. With a background 600 high, it would rest at y = 1024 + 200 = 1224 and finish at
    // -600, wholly below the screen if anchored at its middle.
    stepFor(1.45f);
    EXPECT_NEAR(background->getPositionY(), 1024 + bh / 3, 0.5);
    EXPECT_FLOAT_EQ(background->getPositionX(), 768);
    stepFor(1.4f);
    EXPECT_NEAR(background->getPositionY(), 1024 + bh / 3, 0.5) << "still for 1.5 s";
    EXPECT_EQ(playedCount("sounds/target_board.mp3"), 1);
    stepFor(1.5f);
    EXPECT_NEAR(background->getPositionY(), -bh, 0.5);
    EXPECT_EQ(playedCount("sounds/target_board_gone.mp3"), 1);
}

TEST_F(TargetAndWin, TargetShowsTheScoreOrTheColourTargets) {
    strMapData scoreLevel = level(0, 1, 20, 5000);
    strMapData colourLevel = level(1, 1, 20);
    // Only the first two entries of petcolor and neededcolor are used, which is why tag 2 must
    // find nothing below.
    colourLevel.totalneededpetcolor = 2;
    colourLevel.petcolor[0] = kPetColorFrog;
    colourLevel.petcolor[1] = kPetColorPig;
    colourLevel.neededcolor[0] = 12;
    colourLevel.neededcolor[1] = 7;

    startLevel(scoreLevel);
    engine::Node* content = target()->getTargetNode();
    ASSERT_EQ(content->getChildrenCount(), 1u);
    EXPECT_EQ(text(content->getChildren()[0]), "SCORE 5000");
    EXPECT_TRUE(content->isVisible());
    EXPECT_FALSE(target()->getCompletedNode()->isVisible());

    startLevel(colourLevel);
    // Fetched again, because the node read for the score level need not belong to the popup of the
    // new level.
    content = target()->getTargetNode();
    const float bh = target()->getBackgroundSize().height;
    EXPECT_EQ(text(content->getChildByTag(0)), "12");
    EXPECT_EQ(text(content->getChildByTag(1)), "7");
    EXPECT_EQ(content->getChildByTag(2), nullptr);
    // Two targets split the 1536-wide screen into thirds, and each number stands 40 to the right
    // of its line: 512 + 40 = 552 and 1024 + 40 = 1064.
    EXPECT_EQ(content->getChildByTag(0)->getPosition(), engine::Vec2(1536.0f / 3 + 40, bh / 3));
    EXPECT_EQ(content->getChildByTag(1)->getPosition(), engine::Vec2(2 * 1536.0f / 3 + 40, bh / 3));
    int pets = 0;
    // The comparison adds 1 for each child that is an armature, so the number labels are not
    // counted.
    for (engine::Node* child : content->getChildren()) pets += dynamic_cast<engine::Armature*>(child) != nullptr;
    EXPECT_EQ(pets, 2);
}

TEST_F(TargetAndWin, MissionCompletedShowsOnlyTheCompletedPicture) {
    playLevel(level(0, 1, 20));
    hud()->showTargetComplete();
    EXPECT_TRUE(hud()->getIsShowTargetComplete());
    EXPECT_TRUE(target()->getIsComplete());
    EXPECT_TRUE(target()->isVisible());
    EXPECT_TRUE(target()->getCompletedNode()->isVisible());
    EXPECT_FALSE(target()->getTargetNode()->isVisible());
    EXPECT_FALSE(target()->getTitleSprite()->isVisible());
    stepFor(4.4f);
    EXPECT_FALSE(target()->isVisible());
    // Showing the normal target again has to undo the completed mode; otherwise the completed
    // picture would stay in place of the targets.
    hud()->showTarget();
    EXPECT_FALSE(target()->getIsComplete());
    EXPECT_TRUE(target()->getTargetNode()->isVisible());
    EXPECT_FALSE(target()->getCompletedNode()->isVisible());
}

TEST_F(TargetAndWin, WonStarsLandAtOneTwoAndThreeSecondsEachWithSoundAndFlash) {
    // Level 10 earns one star at the target, two at 1000 above it and three at 2000 above.
    for (int stars = 1; stars <= 3; ++stars) {
        SCOPED_TRACE(testing::Message() << stars << " stars");
        // Level indexes start at 0, so 9 is level 10.
        playLevel(level(0, 1, 20, 100), 9);
        // Gives 100, 1100 and 2100 points for one, two and three stars, each exactly on its
        // threshold.
        levels->countUpScore(100 + 1000 * (stars - 1));
        ASSERT_EQ(levels->getCurrStar(), stars);
        // Each pass counts sounds from zero; plays left over from the previous pass would spoil
        // the totals.
        audio->clearHistory();
        const double built = director->getElapsedTime();
        hud()->showGameWinPoup();
        ASSERT_NE(win(), nullptr);
        EXPECT_TRUE(hud()->getIsShowGameWin());
        EXPECT_EQ(playedCount("sounds/level_pass.mp3"), 1);
        engine::Node* background = win()->getBackground();
        // The three empty stars are there whatever the result, and the won ones are separate
        // sprites in addition to them.
        EXPECT_EQ(spritesShowing(background, "icon_star_lose.png").size(), 3u);
        std::vector<engine::Sprite*> won = spritesShowing(background, "icon_star_win.png");
        ASSERT_EQ(won.size(), static_cast<size_t>(stars));

        // -1 marks a star that has not landed; its time is taken once, at the first frame with
        // full scale. sounded gets one entry for each play of the award sound, so the two lists
        // can be compared star by star.
        std::vector<double> landed(won.size(), -1), sounded;
        std::set<engine::Node*> flashesSeen;
        // 240 frames make 4 s, enough for the third star, due at 3.075 s, and for its flash to
        // fade.
        for (int frame = 0; frame < 60 * 4; ++frame) {
            step();
            double t = director->getElapsedTime() - built;
            for (size_t k = 0; k < won.size(); ++k)
                if (landed[k] < 0 && won[k]->getScale() >= 1) landed[k] = t;
            while (static_cast<int>(sounded.size()) < playedCount("sounds/star_award.mp3")) sounded.push_back(t);
            // The backdrop is a colour layer too and has to be left out. The set keeps a flash
            // that stays bright over several frames from being counted more than once.
            for (engine::Node* child : win()->getChildren())
                if (auto* flash = dynamic_cast<engine::LayerColor*>(child); flash && child != win()->getBackdrop() &&
                                                                             flash->getOpacity() >= 200)
                    flashesSeen.insert(flash);
        }
        ASSERT_EQ(sounded.size(), won.size());
        for (size_t k = 0; k < won.size(); ++k) {
            // Stars are due at 1.075, 2.075 and 3.075 s, with two frames of tolerance.
            EXPECT_NEAR(landed[k], k + 1 + 0.075, 2.0 / 60) << "star " << k;
            EXPECT_NEAR(sounded[k], landed[k], 1.0 / 60) << "star " << k;
        }
        EXPECT_EQ(flashesSeen.size(), static_cast<size_t>(stars)) << "one white flash per won star";
        int flashesLeft = 0;
        for (engine::Node* child : win()->getChildren())
            flashesLeft += dynamic_cast<engine::LayerColor*>(child) && child != win()->getBackdrop();
        EXPECT_EQ(flashesLeft, 0) << "each flash removes itself";
    }
}

TEST_F(TargetAndWin, WinPopupShowsTheRunsScoreAndTheBestFromBeforeIt) {
    const int index = 9;
    playLevel(level(0, 1, 20, 100), index);
    levels->countUpScore(700);
    // Stores 700 as the best, so that the second run has an older record to be shown next to.
    levels->saveScore(true, false);  // an earlier run
    playLevel(level(0, 1, 20, 100), index);
    levels->countUpScore(900);
    hud()->showGameWinPoup();
    engine::Node* background = win()->getBackground();
    EXPECT_EQ(text(background->getChildByName("score")), "900");
    EXPECT_EQ(text(background->getChildByName("best")), "700") << "this run beats it, but is not stored yet";
    EXPECT_EQ(background->getChildByName("score")->getOpacity(), 0);
    stepFor(1.6f);
    EXPECT_EQ(background->getChildByName("score")->getOpacity(), 255);
    // Still the old record: showing the popup does not store the run. That happens when a button
    // is tapped, as the file shows below.
    EXPECT_EQ(levels->getSaveData().highscore[index], 700);
    stepFor(1.0f);  // the buttons have popped in
    tapNode(win()->getMenu()->getChildByTag(1));
    // Read from the file itself, not from memory. An entry takes 4 bytes, so index 9 lies 36 bytes
    // past the start of the array.
    EXPECT_EQ(intAt(readSaveFile(), offsetof(strSaveData, highscore) + 4 * index), 900);
    // 900 is above the target of 100 but short of the 1100 needed for a second star.
    EXPECT_EQ(intAt(readSaveFile(), offsetof(strSaveData, star) + 4 * index), 1);
}

TEST_F(TargetAndWin, WinButtonsPopInOneAfterAnotherFromOneSecond) {
    playLevel(level(0, 1, 20, 0));
    hud()->showGameWinPoup();
    engine::Menu* menu = win()->getMenu();
    auto scale = [menu](int tag) { return menu->getChildByTag(tag)->getScale(); };
    // The waits add up to 0.95, 1.15 and 2.5 s: before the first button, after it but before the
    // second, and past the end of the last at 1.4 + 1 = 2.4 s.
    stepFor(0.95f);
    for (int tag = 1; tag <= 3; ++tag) EXPECT_EQ(scale(tag), 0) << tag;
    stepFor(0.2f);  // 1.15 s
    EXPECT_GT(scale(1), 0);
    EXPECT_EQ(scale(2), 0);
    EXPECT_EQ(scale(3), 0);
    stepFor(1.35f);  // 2.5 s: the last one started at 1.4 s and took 1 s
    for (int tag = 1; tag <= 3; ++tag) EXPECT_FLOAT_EQ(scale(tag), 1) << tag;
}

TEST_F(TargetAndWin, FullScreenAdvertFollowsTheWinPopupFromLevelSixOn) {
    // Indexes 4 and 5 are levels 5 and 6, the last without the full-screen advert and the first
    // with it.
    for (int index : {4, 5}) {
        SCOPED_TRACE(testing::Message() << "level " << index + 1);
        playLevel(level(0, 1, 20, 0), index);
        // Cleared after the level has started, so that only advert calls made from the win popup
        // onwards are counted.
        platform->clear();
        hud()->showGameWinPoup();
        EXPECT_EQ(platform->advertCount("showAd"), 1);
        EXPECT_EQ(platform->advertCount("showInterstitialAd"), 0);
        // The banner is asked for at once but the full-screen advert only after a delay, so the
        // zero above holds for both levels and the difference shows only after this wait.
        stepFor(0.6f);
        EXPECT_EQ(platform->advertCount("showInterstitialAd"), index >= 5 ? 1 : 0);
    }
}

} // namespace
} // namespace bq::test
