// [Game][EndOfLevel] the bonus sequence of a won level, the out-of-moves moment, time running out.
#include "support/GameplayFixture.h"

namespace bq::test {
namespace {

class EndOfLevel : public GameplayFixture {
protected:
    // A board of `count` pets spread over the field, none of them linkable by accident.
    void fillBoard(int count) {
        for (int i = 0; i < count; ++i)
            placePet(150.0f + 200 * static_cast<float>(i % 7), 500.0f + 200 * static_cast<float>(i / 7),
                     static_cast<ePetColor>(i % 4));
    }
    // The finger down on the first pet of `chain` and moved through all of them, still held.
    void holdChain(const std::vector<Pet*>& chain) {
        touchDown(chain[0]->getPositionX(), chain[0]->getPositionY());
        for (Pet* pet : chain) touchMove(pet->getPositionX(), pet->getPositionY());
    }
    // Steps until the win popup opens, 12 s at most; whether the out-of-moves popup showed meanwhile.
    bool stepUntilWonNotingOutOfMoves() {
        bool outOfMovesShown = false;
        for (int frame = 0; frame < 60 * 12 && !layer->getHud()->getIsShowGameWin(); ++frame) {
            step();
            outOfMovesShown = outOfMovesShown || layer->getHud()->getIsShowGameOver();
        }
        return outOfMovesShown;
    }
    int bonusPetsPicked() const {
        int n = 0;
        for (const auto& pet : layer->getPets()) n += pet->getIsBombEffect() && pet->getPetType() != kPetTypeBomb;
        return n;
    }
};

TEST_F(EndOfLevel, WonWithTwelveMovesLeftConvertsFiveFiveAndTwoThenOpensTheWinPopup) {
    startLevel(level(0, 1, 12, 0));  // a score target of 0 is reached at once
    fillBoard(35);
    startTicking();
    std::vector<int> movesAfterEachStep;
    int lastMoves = 12;
    double lastStepAt = 0, winAt = 0;
    for (int frame = 0; frame < 60 * 30 && !layer->getHud()->getIsShowGameWin(); ++frame) {
        step();
        int moves = levels->getCurrentData().movesLeft;
        if (moves != lastMoves) {
            movesAfterEachStep.push_back(moves);
            lastMoves = moves;
            lastStepAt = director->getElapsedTime();
        }
    }
    winAt = director->getElapsedTime();
    // Each step uses one move per converted pet; record where each step ended.
    std::vector<int> stepEnds;
    for (int moves : movesAfterEachStep)
        if (moves == 7 || moves == 2 || moves == 0) stepEnds.push_back(moves);
    EXPECT_EQ(stepEnds, (std::vector<int>{7, 2, 0}));
    ASSERT_TRUE(layer->getHud()->getIsShowGameWin());
    // 2 × 0.15 + 3.5 s after the last step.
    EXPECT_NEAR(winAt - lastStepAt, 3.8, 2.0 / 60);
}

TEST_F(EndOfLevel, WonWithTheLastMoveOpensTheWinPopupThreeAndAHalfSecondsAfterTheFirstStep) {
    startLevel(level(0, 1, 1, 0));
    fillBoard(20);
    levels->countUpStep();  // the last move has been used
    startTicking();
    double start = director->getElapsedTime(), won = -1;
    for (int frame = 0; frame < 60 * 12 && won < 0; ++frame) {
        step();
        if (layer->getHud()->getIsShowGameWin()) won = director->getElapsedTime();
    }
    // The first step waits out the 4 s timer, then the popup follows 3.5 s later.
    ASSERT_GT(won, 0);
    EXPECT_NEAR(won - start, 7.5, 3.0 / 60);
    EXPECT_EQ(bonusPetsPicked(), 0);
}

TEST_F(EndOfLevel, TheTimeBonusAlwaysRunsDownToZeroAndOpensTheWinPopup) {
    struct Case {
        const char* what;
        int totalstep, timeLeft;
    };
    const Case cases[] = {
        // A tenth of 85 s is 8 s, and 8 × 10 / 85 rounds to 0.
        {"exactly a tenth of an 85 s level", 85, 8},
        // A tenth of a 9 s level is 0 s: each bonus pet takes a second instead.
        {"a 9 s level with all its time", 9, 9},
        {"a 9 s level with 3 s left", 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startLevel(level(0, 0, c.totalstep, 0));
        fillBoard(30);
        startTicking();
        levels->setPlayTime(c.timeLeft);
        layer->getHud()->onGameOver(0);  // the clock stops as it does once the level is won
        for (int frame = 0; frame < 60 * 40 && !layer->getHud()->getIsShowGameWin(); ++frame) step();
        EXPECT_TRUE(layer->getHud()->getIsShowGameWin());
        EXPECT_EQ(levels->getCurrentData().timeLeft, 0);
    }
}

TEST_F(EndOfLevel, ALastMoveChainOfEightToElevenThatReachesTheTargetWinsWithoutTheOutOfMovesPopup) {
    // The head's energy lands 1 s after the release; the eighth pet pops 1.05 s after it.
    for (int length = 8; length <= 11; ++length) {
        SCOPED_TRACE(testing::Message() << "a chain of " << length);
        const int chainScore = 5 * length * (length + 1);  // 10 + 20 + ... + 10 × length
        startLevel(level(0, 1, 1, chainScore));
        startTicking();
        std::vector<Pet*> chain;
        for (int i = 0; i < length; ++i)
            chain.push_back(placePet(150 + 120.0f * static_cast<float>(i), i % 2 ? 900.0f : 760.0f, kPetColorDog));
        holdChain(chain);
        ASSERT_EQ(layer->countSelectedPet(), length);
        step();  // the markers are drawn: the energy flies
        touchUp(chain.back()->getPositionX(), chain.back()->getPositionY());
        ASSERT_EQ(levels->getCurrentData().movesLeft, 0);
        EXPECT_FALSE(stepUntilWonNotingOutOfMoves());
        EXPECT_TRUE(levels->IsGameWin());
        EXPECT_EQ(levels->getCurrentData().score, chainScore);
        EXPECT_TRUE(layer->getHud()->getIsShowGameWin());
    }
}

TEST_F(EndOfLevel, AChainHeldAsTimeRunsOutThatReachesTheTargetWins) {
    startLevel(level(0, 0, 2, 100));  // the four pets score 10 + 20 + 30 + 40
    startTicking();
    holdChain(placeRow(4, 300, 800, kPetColorPig));
    EXPECT_FALSE(stepUntilWonNotingOutOfMoves());
    EXPECT_TRUE(levels->IsGameWin());
    EXPECT_TRUE(layer->getHud()->getIsShowGameWin());
}

TEST_F(EndOfLevel, OutOfMovesWaitsForTheLastChainsEnergyToLand) {
    startLevel(level(0, 1, 1));
    startTicking();
    auto row = placeRow(3, 300, 800, kPetColorPig);
    holdChain(row);
    step();  // the chain's markers are drawn while the finger is down
    touchUp(row[2]->getPositionX(), 800);
    EXPECT_TRUE(levels->IsGameOver());
    step(10);
    EXPECT_FALSE(layer->getHud()->getIsShowGameOver());  // the energy is still flying
    stepFor(1.2f);
    EXPECT_TRUE(layer->getHud()->getIsShowGameOver());
    EXPECT_TRUE(layer->getIsInputLocked());
    // Once from the play field, once as the out-of-moves popup comes in.
    EXPECT_EQ(playedCount("sounds/target_board.mp3"), 2);
}

TEST_F(EndOfLevel, AChainReleasedBeforeItsMarkersWereDrawnStillEndsTheLevel) {
    startLevel(level(0, 1, 1));
    startTicking();
    dragThrough(placeRow(3, 300, 800, kPetColorPig));  // down, moves and up within one frame
    stepFor(0.5f);  // its three pets pop 0.15 s apart
    EXPECT_TRUE(layer->getHud()->getIsShowGameOver());
}

TEST_F(EndOfLevel, TimeRunningOutDuringAHeldChainPopsItThenOpensTheOutOfMovesPopup) {
    startLevel(level(0, 0, 2));
    startTicking();
    auto row = placeRow(4, 300, 800, kPetColorPig);
    std::vector<engine::RefPtr<Pet>> held(row.begin(), row.end());  // readable after they pop
    holdChain(row);
    ASSERT_EQ(layer->countSelectedPet(), 4);
    stepFor(2.5f);
    EXPECT_TRUE(layer->getHud()->getIsShowGameOver());
    for (Pet* pet : row) EXPECT_TRUE(pet->getIsDelete());
    EXPECT_EQ(layer->getChainHead(), nullptr);
}

TEST_F(EndOfLevel, FiveMovesWarningShowsOnceInAMoveLimitedLevel) {
    startLevel(level(0, 1, 6));
    startTicking();
    dragThrough(placeRow(3, 300, 800, kPetColorPig));
    step(2);
    engine::Node* warning = layer->getHud()->getChildByName("lb5move");
    ASSERT_NE(warning, nullptr);
    stepFor(3);
    EXPECT_EQ(layer->getHud()->getChildByName("lb5move"), warning);
}

} // namespace
} // namespace bq::test
