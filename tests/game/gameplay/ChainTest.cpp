// [Game][Chain] linking pets with the finger, backtracking, blocking, bombs and release.
#include "support/GameplayFixture.h"

namespace bq::test {
namespace {

// Drives the play field with a simulated finger and checks how pets are linked, unlinked, popped
// or left alone. Each test starts from a level with 20 moves that is already ticking, places its
// own pets at fixed points, then sends touches and reads chain, markers, moves and score. Pet
// states and the move count change with the touch itself, while score, coins and newly drawn
// markers need frames to pass, so the tests step before reading those.
class Chain : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        startLevel(level(0, 1, 20));
        startTicking();
    }
    int movesLeft() const { return levels->getCurrentData().movesLeft; }
};

TEST_F(Chain, ThreePetsPopInOrderForSixtyPointsAndOneMove) {
    auto row = placeRow(3, 300, 800, kPetColorPig);
    dragThrough(row);
    EXPECT_EQ(movesLeft(), 19);
    for (Pet* pet : row) EXPECT_TRUE(pet->getIsDelete());
    // The pets pop one after another and score 10, 20 and 30 in that order, so the score is
    // complete only after some time, unlike the move taken on release.
    stepFor(2);
    EXPECT_EQ(levels->getCurrentData().score, 10 + 20 + 30);
    EXPECT_TRUE(layer->getPets().size() >= 3u);  // three refills dropped in
    EXPECT_EQ(layer->getChainHead(), nullptr);
}

// A chain needs three pets to count. Releasing two returns them to their normal state, and the
// step before the ring count lets the markers be redrawn.
TEST_F(Chain, TwoPetsAreCancelledWithoutUsingAMove) {
    auto row = placeRow(2, 300, 800, kPetColorPig);
    dragThrough(row);
    EXPECT_EQ(movesLeft(), 20);
    for (Pet* pet : row) {
        EXPECT_FALSE(pet->getIsDelete());
        EXPECT_EQ(pet->getPetState(), kPetStateNormal);
    }
    step();
    EXPECT_EQ(layer->getChainMarkers().countRings(3), 0);
}

TEST_F(Chain, NinthPetPlaysTheSeventhSelectSound) {
    // A zig-zag of nine pets so that each link is short and unblocked.
    std::vector<Pet*> chain;
    // Neighbours are 150 apart across and 140 up or down, about 205 in a straight line.
    for (int i = 0; i < 9; ++i) chain.push_back(placePet(200 + 150.0f * i, i % 2 ? 900.0f : 760.0f, kPetColorDog));
    touchDown(chain[0]->getPositionX(), chain[0]->getPositionY());
    for (size_t i = 1; i < chain.size(); ++i) touchMove(chain[i]->getPositionX(), chain[i]->getPositionY());
    EXPECT_EQ(layer->countSelectedPet(), 9);
    EXPECT_EQ(playedCount("sounds/select_7.mp3"), 3);  // the seventh, eighth and ninth pet
    EXPECT_EQ(audio->history().back().file, "sounds/select_7.mp3");
    touchUp(chain[8]->getPositionX(), chain[8]->getPositionY());
    EXPECT_EQ(movesLeft(), 19);
}

// Going back is recognised on the pet directly before the head. With pets 0, 1 and 2 linked,
// touching pet 1 drops pet 2, but touching pet 0 leaves the three linked.
TEST_F(Chain, DraggingBackOneStepShortensTheChainButAnOlderMemberChangesNothing) {
    auto row = placeRow(4, 300, 800, kPetColorPig);
    touchDown(row[0]->getPositionX(), 800);
    touchMove(row[1]->getPositionX(), 800);
    touchMove(row[2]->getPositionX(), 800);
    ASSERT_EQ(layer->getChainHead(), row[2]);
    touchMove(row[1]->getPositionX(), 800);  // back one step
    EXPECT_EQ(layer->getChainHead(), row[1]);
    EXPECT_EQ(row[2]->getPetState(), kPetStatePreselected);  // offered again by the new head
    EXPECT_EQ(layer->countSelectedPet(), 2);
    touchMove(row[2]->getPositionX(), 800);
    touchMove(row[0]->getPositionX(), 800);  // an older member: nothing happens
    EXPECT_EQ(layer->getChainHead(), row[2]);
    EXPECT_EQ(layer->countSelectedPet(), 3);
}

// A chain of n pets shows n rings, n - 1 links and n - 2 coins, so five pets give 5, 4 and 3.
TEST_F(Chain, BacktrackingTakesAwayTheRingLinkAndCoinOfThePetTakenOff) {
    auto row = placeRow(5, 200, 800, kPetColorPig);
    touchDown(row[0]->getPositionX(), 800);
    for (int i = 1; i < 5; ++i) touchMove(row[i]->getPositionX(), 800);
    step();  // the frame draws the markers of five pets
    const ChainMarkers& markers = layer->getChainMarkers();
    ASSERT_EQ(markers.countRings(8), 5);
    ASSERT_EQ(markers.countLinks(8), 4);
    ASSERT_EQ(markers.countCoins(8), 3);
    // Each pass touches the pet just before the current head: at length 4 that is row[3], while
    // row[4] still leads the chain.
    for (int length = 4; length >= 2; --length) {
        SCOPED_TRACE(testing::Message() << "back to " << length << " pets");
        touchMove(row[static_cast<size_t>(length - 1)]->getPositionX(), 800);
        ASSERT_EQ(layer->countSelectedPet(), length);
        // At once, before the next frame redraws the chain: nothing of the pet taken off stays.
        EXPECT_EQ(markers.countRings(8), length);
        EXPECT_EQ(markers.countLinks(8), length - 1);
        EXPECT_EQ(markers.countCoins(8), length - 2);
        step();
        EXPECT_EQ(markers.countLinks(8), length - 1);
    }
}

// Both pig pets lie 340 from the head, one to the side and one above, so distance cannot explain
// why one is offered and the other is not. The difference is the frog on the straight line between
// them.
TEST_F(Chain, APetBehindAnotherPetIsNotOffered) {
    Pet* head = placePet(300, 800, kPetColorPig);
    placePet(470, 800, kPetColorFrog);  // lies across the line
    Pet* far = placePet(640, 800, kPetColorPig);
    Pet* open = placePet(300, 1140, kPetColorPig);
    touchDown(300, 800);
    EXPECT_EQ(head->getPetState(), kPetStateSelected);
    EXPECT_EQ(far->getPetState(), kPetStateNormal);
    EXPECT_EQ(open->getPetState(), kPetStatePreselected);
}

// The release is 5 points off the centre in both directions and still counts as on the bomb. The
// pet 200 away is cleared and the one 400 away is not.
TEST_F(Chain, ATappedBombReleasedOnItClearsItsReachWithoutAMove) {
    Pet* bomb = placePet(700, 800, kPetColorPig, kPetTypeBomb);
    Pet* near = placePet(900, 800, kPetColorDog);
    Pet* far = placePet(1100, 800, kPetColorDog);
    touchDown(700, 800);
    touchUp(705, 805);
    EXPECT_TRUE(bomb->getIsDelete());
    EXPECT_TRUE(near->getIsDelete());
    EXPECT_FALSE(far->getIsDelete());
    EXPECT_EQ(movesLeft(), 20);
    EXPECT_EQ(playedCount("sounds/bomb_0.mp3"), 1);
}

// Letting go far from the bomb cancels it, and the neighbour does not stay marked either.
TEST_F(Chain, ABombReleasedOffItsBodyDoesNothing) {
    Pet* bomb = placePet(700, 800, kPetColorPig, kPetTypeBomb);
    Pet* near = placePet(900, 800, kPetColorDog);
    touchDown(700, 800);
    touchUp(1400, 1600);
    EXPECT_FALSE(bomb->getIsDelete());
    EXPECT_FALSE(near->getIsDelete());
    EXPECT_EQ(near->getPetState(), kPetStateNormal);
}

TEST_F(Chain, AChainOfFiveEarnsThreeCoinsWhenTheyLand) {
    int coinsBefore = levels->getSaveData().currcoin;
    auto row = placeRow(5, 200, 800, kPetColorPig);
    touchDown(row[0]->getPositionX(), 800);
    // The first move goes to the pet already under the finger, which leaves the chain as it is.
    for (Pet* pet : row) touchMove(pet->getPositionX(), 800);
    // The coins start from the drawn markers, so a frame has to pass before the release.
    step();  // the frame draws the coin markers
    EXPECT_EQ(layer->getChainMarkers().countCoins(6), 3);
    touchUp(row[4]->getPositionX(), 800);
    stepFor(2);
    // The coins are credited when they land, hence the two seconds of frames before the balance is
    // compared.
    EXPECT_EQ(levels->getSaveData().currcoin, coinsBefore + 3);
}

} // namespace
} // namespace bq::test
