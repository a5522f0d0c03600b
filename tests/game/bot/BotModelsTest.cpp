// [Game][Bot] the two player models: what each chooses on a board laid out by hand, that the
// casual player never buys PLAY ON, and that a seed fixes every choice of a whole run.
#include <algorithm>
#include <map>

#include "bot/Autoplay.h"
#include "bot/ChainPlanner.h"
#include "support/GameplayFixture.h"

namespace bq::test {
namespace {

class BotModels : public GameplayFixture {
protected:
    // Whether some pet of the board not in `chain` links to its last pet: a finger could go on.
    bool couldGoOn(const std::vector<Pet*>& chain) const {
        for (const auto& pet : layer->getPets()) {
            if (std::find(chain.begin(), chain.end(), pet.get()) != chain.end()) continue;
            if (pet->getPetType() == kPetTypeNormal && ChainPlanner::canLink(*layer, chain.back(), pet.get())) return true;
        }
        return false;
    }
};

TEST_F(BotModels, TheCasualPlayerDrawsWholeWalksLongerOnesMoreOftenWhereTheExpertTakesTheLongest) {
    startLevel(level(0, 1, 20));
    placeRow(6, 150, 700, kPetColorPig);   // each pig reaches only its neighbours
    placeRow(3, 350, 1300, kPetColorDog);
    const ChainPlanner planner;
    EXPECT_EQ(planner.plan(*layer).pets.size(), 6u);

    BotRandom random(11);
    CasualStyle style;
    style.bombChance = 0;
    std::map<size_t, int> pigChains;
    int dogChains = 0;
    for (int draw = 0; draw < 300; ++draw) {
        PlannedMove move = planner.planCasual(*layer, random, style);
        ASSERT_FALSE(move.isBombTap);
        ASSERT_GE(move.pets.size(), 3u);
        for (size_t i = 1; i < move.pets.size(); ++i) ASSERT_TRUE(ChainPlanner::canLink(*layer, move.pets[i - 1], move.pets[i]));
        // A walk goes on while the finger can: it never stops beside a pet it could still take.
        ASSERT_FALSE(couldGoOn(move.pets));
        if (move.pets.front()->getPetColor() == kPetColorDog) ++dogChains;
        else ++pigChains[move.pets.size()];
    }
    // Pig walks from an end take all six, from the middle only one side (3, 4 or 5 pets).
    EXPECT_GT(pigChains[6], 0);
    EXPECT_GT(pigChains[3] + pigChains[4] + pigChains[5], 0);
    EXPECT_GT(dogChains, 0) << "a short chain is still chosen now and then";
    EXPECT_GT(pigChains[6], 2 * dogChains) << "a chain of 6 weighs 4 times one of 3";
}

TEST_F(BotModels, TheExpertTapsAWorthwhileBombTheCasualPlayerSeldomThinksOfIt) {
    startLevel(level(0, 1, 20));
    placePet(800, 800, kPetColorPig, kPetTypeBomb);
    // Four pets of four colours in the bomb's reach, none linking to another.
    placePet(600, 800, kPetColorPig);
    placePet(1000, 800, kPetColorPanda);
    placePet(800, 600, kPetColorDog);
    placePet(800, 1000, kPetColorFrog);
    placeRow(3, 200, 1500, kPetColorSquirrel);
    const ChainPlanner planner;
    EXPECT_TRUE(planner.plan(*layer).isBombTap);

    BotRandom random(3);
    int bombTaps = 0;
    const int draws = 400;
    for (int draw = 0; draw < draws; ++draw) bombTaps += planner.planCasual(*layer, random).isBombTap;
    EXPECT_GT(bombTaps, 0);
    EXPECT_LT(bombTaps, draws / 4);
}

TEST_F(BotModels, OutOfMovesWithCoinsTheExpertBuysPlayOnAndTheCasualPlayerCloses) {
    for (BotModel model : {BotModel::Expert, BotModel::Casual}) {
        SCOPED_TRACE(botModelName(model));
        startLevel(level(0, 1, 1));  // one move for a target far out of reach
        startTicking();
        levels->addCoin(5000 - levels->getSaveData().currcoin);
        placeRow(3, 300, 800, kPetColorPig);
        AutoplayOptions options = autoplayOptionsFor(model, 1);
        options.frameLimit = 60 * 30;
        AutoplayBot bot(options);
        for (int frame = 0; frame < 60 * 30 && !bot.isFinished() && bot.getResult().continues == 0; ++frame) {
            bot.think();
            step();
        }
        if (model == BotModel::Expert) {
            EXPECT_EQ(bot.getResult().continues, 1);
            step(2);  // the tap lands
            EXPECT_LE(levels->getSaveData().currcoin, 5000 + 1 - 1500);  // the chain's third pet earns a coin
        } else {
            ASSERT_TRUE(bot.isFinished());
            EXPECT_FALSE(bot.getResult().won);
            EXPECT_EQ(bot.getResult().continues, 0);
            EXPECT_GE(levels->getSaveData().currcoin, 5000);
        }
    }
}

TEST_F(BotModels, ASeedFixesEveryChoiceOfTheCasualPlayer) {
    startLevel(level(0, 1, 20));
    placeRow(6, 150, 700, kPetColorPig);
    placeRow(4, 150, 1100, kPetColorDog);
    placeRow(5, 150, 1500, kPetColorPanda);
    const ChainPlanner planner;
    auto draws = [&](uint64_t seed) {
        BotRandom random(seed);
        std::vector<std::vector<Pet*>> chains;
        for (int draw = 0; draw < 30; ++draw) chains.push_back(planner.planCasual(*layer, random).pets);
        return chains;
    };
    EXPECT_EQ(draws(5), draws(5));
    EXPECT_NE(draws(5), draws(6));

    // A whole run, board and pauses included, comes out the same for the same seed.
    auto play = [](long seed) { return runAutoplayLevel(1, seed, autoplayOptionsFor(BotModel::Casual, seed)); };
    const AutoplayResult first = play(4), again = play(4);
    EXPECT_TRUE(first.won);
    EXPECT_EQ(first.score, again.score);
    EXPECT_EQ(first.movesLeft, again.movesLeft);
    EXPECT_EQ(first.frames, again.frames);
    const AutoplayResult expert = runAutoplayLevel(1, 4);
    EXPECT_GT(first.frames, expert.frames) << "the casual player thinks between moves";
}

} // namespace
} // namespace bq::test
