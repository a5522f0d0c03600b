// [Game][Scoring] the score rule, what big pets leave, and the refill.
#include <cmath>

#include "engine/Sprite.h"
#include "support/GameplayFixture.h"

namespace bq::test {
namespace {

// Checks what destroyed pets are worth and what takes their place. Apart from the score table,
// which asks scoreFor directly, the tests mark pets with setIsDelete or drag a chain, then step
// frames so that the layer does the removal, counting, refill and trap movement itself. The
// outcome is read from the level data, the pet lists or the trap sprite.
class Scoring : public GameplayFixture {};

// A chained pet earns 10 times its place in the chain, and a big one 100 more: the big fourth gets
// 4 * 10 + 100 = 140. Extras and booster bomb hits ignore the place and count as 10, while a
// triggered bomb is a flat 100. Booster 2 multiplies the whole sum by 1.5, so 140 becomes 210.
TEST_F(Scoring, ScoreRuleTable) {
    startLevel(level(0, 1, 20));
    struct Case {
        const char* what;
        int chainNumber;
        ePetType type;
        bool extra, item, exItem, booster;
        int points;
    } cases[] = {
        {"first of a chain", 1, kPetTypeNormal, false, false, false, false, 10},
        {"third of a chain", 3, kPetTypeNormal, false, false, false, false, 30},
        {"never numbered", 0, kPetTypeNormal, false, false, false, false, 10},
        {"big fourth", 4, kPetTypeBig, false, false, false, false, 140},
        {"big extra", 4, kPetTypeBig, true, false, false, false, 110},
        {"normal extra", 6, kPetTypeNormal, true, false, false, false, 10},
        {"triggered bomb", 1, kPetTypeBomb, false, true, false, false, 100},
        {"hit by a booster bomb", 5, kPetTypeNormal, false, false, true, false, 10},
        {"third with booster 2", 3, kPetTypeNormal, false, false, false, true, 45},
        {"first with booster 2", 1, kPetTypeNormal, false, false, false, true, 15},
        {"big fourth with booster 2", 4, kPetTypeBig, false, false, false, true, 210},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pet* pet = placePet(300, 800, kPetColorPig, c.type);
        // The tag carries the pet's place in the chain; 0 means it was never numbered and scores
        // like a first link.
        pet->setTag(c.chainNumber);
        pet->setIsExPet(c.extra);
        pet->setIsItem(c.item);
        pet->setIsExItem(c.exItem);
        EXPECT_EQ(GameplayLayer::scoreFor(pet, c.booster), c.points);
    }
}

TEST_F(Scoring, BigPetsOnTheSecondLevelAlwaysLeaveABomb) {
    startLevel(level(0, 1, 20), 1);
    startTicking();
    for (int round = 0; round < 4; ++round) {
        Pet* big = placePet(600, 800, kPetColorPig, kPetTypeBig);
        big->setIsDelete(true);
        stepFor(0.5f);
        auto bombs = layer->getBombPets();
        ASSERT_EQ(bombs.size(), 1u) << "round " << round;
        EXPECT_FLOAT_EQ(bombs[0]->getPositionX(), 600);
        // The bomb has to go before the next round, or the count of exactly one would fail there.
        bombs[0]->setIsDelete(true);
        stepFor(0.5f);
    }
}

TEST_F(Scoring, DestroyedPetsCountTowardColourTargetsButBombsAndColourPetsDoNot) {
    strMapData map = level(1, 1, 20);
    map.totalneededpetcolor = 2;
    map.petcolor[0] = kPetColorDog;
    map.petcolor[1] = kPetColorDog;
    // Both targets want the same colour, so one dog counts toward both. Needing 10 each keeps the
    // level from being won during the test.
    map.neededcolor[0] = map.neededcolor[1] = 10;
    startLevel(map);
    startTicking();
    placePet(300, 800, kPetColorDog)->setIsDelete(true);
    placePet(600, 800, kPetColorDog, kPetTypeBig)->setIsDelete(true);
    placePet(900, 800, kPetColorDog, kPetTypeBomb)->setIsDelete(true);
    placePet(1200, 800, kPetColorDog, kPetTypeColor)->setIsDelete(true);
    stepFor(0.5f);
    // The normal and the big dog count one each, however large; with the bomb and the colour pet
    // it would be 4.
    EXPECT_EQ(levels->getCurrentData().colourCount[0], 2);
    EXPECT_EQ(levels->getCurrentData().colourCount[1], 2);
}

// A normal pet is one unit and a big pet four, and the refill returns the same total. The first
// four units always come back as normal pets, and each further full four becomes a big one: 12
// units give 4 normal and 2 big, while 3 normal and 1 big make 7 units and give 7 normal.
TEST_F(Scoring, RefillBringsBackBigPetsForEveryFourUnits) {
    struct Case { int normal, big, expectNormal, expectBig; } cases[] = {
        {7, 0, 7, 0}, {8, 0, 4, 1}, {12, 0, 4, 2}, {3, 1, 7, 0}, {0, 2, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normal << " normal + " << c.big << " big");
        startLevel(level(0, 1, 20), 3);
        startTicking();
        for (int i = 0; i < c.normal; ++i) placePet(150.0f + 100 * i, 700, kPetColorPig)->setIsDelete(true);
        for (int i = 0; i < c.big; ++i) placePet(300.0f + 300 * i, 1100, kPetColorPig, kPetTypeBig)->setIsDelete(true);
        // Big pets may leave a bomb or a colour pet: only the refill from above is counted.
        step();
        int normal = 0, big = 0;
        for (const auto& pet : layer->getPets()) {
            // The destroyed pets stood at heights 700 and 1100, inside the screen; new ones wait
            // above its top edge, so height tells them apart.
            if (pet->getPositionY() <= director->getVisibleSize().height) continue;
            normal += pet->getPetType() == kPetTypeNormal;
            big += pet->getPetType() == kPetTypeBig;
        }
        EXPECT_EQ(normal, c.expectNormal);
        EXPECT_EQ(big, c.expectBig);
    }
}

TEST_F(Scoring, TheWheelRollsAcrossAfterEveryThirdChain) {
    strMapData map = level(0, 1, 30);
    map.traptype = 2;
    map.trapcount = 1;
    startLevel(map);
    startTicking();
    float w = director->getVisibleSize().width;
    ASSERT_NE(layer->getTrapSprite(), nullptr);
    EXPECT_EQ(layer->getTrapSprite()->getPosition(), engine::Vec2(300, 650));
    for (int chain = 1; chain <= 6; ++chain) {
        dragThrough(placeRow(3, 500, 1500, kPetColorPig));
        stepFor(1.2f);
        // The wheel starts at 300, crosses to w - 300 after chain 3 and returns after chain 6; the
        // chains between leave it where it is.
        float expectX = chain < 3 ? 300 : (chain < 6 ? w - 300 : 300);
        EXPECT_FLOAT_EQ(layer->getTrapSprite()->getPositionX(), expectX) << "after chain " << chain;
    }
    // Whole turns are dropped, so after rolling over and back the wheel must stand upright again.
    EXPECT_NEAR(std::fmod(layer->getTrapSprite()->getRotation(), 360.0f), 0, 1e-3);
}

} // namespace
} // namespace bq::test
