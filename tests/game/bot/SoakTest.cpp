// [Game][Soak] random fingers over thousands of frames: no crash, and the level's invariants
// hold every frame. BQ_SOAK_FRAMES sets the length per level (tests/game/bot/soak.sh runs long).
#include <cstdlib>
#include <random>

#include "bot/Autoplay.h"
#include "bot/FreshRun.h"
#include "engine/Menu.h"
#include "support/GameplayFixture.h"

namespace bq::test {
namespace {

// Plays random touches on five levels and checks after each frame that score, moves, coins and pet
// bodies still make sense. A frame goes in three steps: look up the board and note whether the
// out-of-moves popup is open, queue at most one touch, then step the game and check it. The
// touches are drawn from one generator seeded per level, so an extra draw anywhere shifts the ones
// after it. The number of frames comes from the environment, and a missing, non-numeric or
// non-positive value gives 2400.
int soakFrames() {
    const char* text = std::getenv("BQ_SOAK_FRAMES");
    int frames = text ? std::atoi(text) : 0;
    return frames > 0 ? frames : 2400;
}

class Soak : public GameplayFixture {
protected:
    // Returns void because the ASSERT macros leave the function they stand in. A failure therefore
    // ends this level, and the caller's loop goes on to the next one.
    void soakLevel(int level, unsigned seed) {
        SCOPED_TRACE(testing::Message() << "level " << level << " seed " << seed);
        startFreshRun(level, seed);
        // The fourth booster is selected for even seeds: level 12 has seed 95028 and gets it,
        // level 1 has seed 7919 and does not.
        const bool boosters[4] = {true, true, true, seed % 2 == 0};
        levels->setItemSelecteds(boosters);
        levels->addCoin(5000);  // so that PLAY ON gets bought now and then
        std::mt19937 random(seed);
        auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
        auto anywhere = [&] {
            engine::Size win = director->getVisibleSize();
            return engine::Vec2(static_cast<float>(random() % static_cast<unsigned>(win.width)),
                                static_cast<float>(random() % static_cast<unsigned>(win.height)));
        };
        bool fingerDown = false;
        // INT32_MAX means that no frame has been checked yet, so the first one has no earlier move
        // count to compare with.
        int lastScore = 0, lastMoves = INT32_MAX;
        for (int frame = 0; frame < soakFrames(); ++frame) {
            GameplayLayer* board = AutoplayBot::findPlayField();
            HudLayer* hud = board ? board->getHud() : nullptr;
            // Read before the step, because the popup closing during the step is the sign that
            // PLAY ON was bought.
            bool outOfMovesBefore = hud && hud->getIsShowGameOver();
            // A held finger is lifted with a chance of 20 percent per frame, and a lifted one
            // comes down with the same chance, so each state lasts five frames on average.
            if (fingerDown) {
                if (chance(80)) {
                    director->queueTouchMoved(0, anywhere());
                } else {
                    director->queueTouchEnded(0, anywhere());
                    fingerDown = false;
                }
            } else if (chance(20)) {
                // Mostly on pets, sometimes on a booster icon, a button or anywhere.
                engine::Vec2 p = anywhere();
                // Each chance applies to what the earlier branches left over. With pets, HUD and
                // menu present, 60 percent go to pets, 10 to booster icons, 6 to menu buttons and
                // 7.2 to popup items, and the rest stay anywhere.
                if (board && !board->getPets().empty() && chance(60))
                    p = board->getPets()[random() % board->getPets().size()]->getPosition();
                else if (hud && chance(25)) p = hud->getPosByTag(50 + static_cast<int>(random() % 2));
                else if (hud && hud->getMenu() && chance(20)) {
                    if (engine::Node* button = hud->getMenu()->getChildByTag(31 + static_cast<int>(random() % 2)))
                        p = button->convertToWorldSpace({button->getContentSize().width / 2, button->getContentSize().height / 2});
                } else if (chance(30)) {
                    // A later name that is found and drawn replaces the point chosen by an earlier
                    // one.
                    for (const char* name : {"resume", "playon", "close"}) {
                        engine::Node* item = AutoplayBot::findVisibleNamed(name);
                        if (item && chance(50))
                            p = item->convertToWorldSpace({item->getContentSize().width / 2, item->getContentSize().height / 2});
                    }
                }
                director->queueTouchBegan(0, p);
                fingerDown = true;
            }
            director->stepFrame();

            board = AutoplayBot::findPlayField();
            ASSERT_NE(board, nullptr) << "frame " << frame;
            strCurrentData current = levels->getCurrentData();
            ASSERT_GE(current.score, lastScore) << "frame " << frame;
            // Moves may rise only in the frame where the out-of-moves popup went away, since PLAY
            // ON adds moves.
            bool playedOn = outOfMovesBefore && !board->getHud()->getIsShowGameOver();
            if (!playedOn && lastMoves != INT32_MAX) {
                ASSERT_LE(current.movesLeft, lastMoves) << "frame " << frame;
            }
            ASSERT_GE(levels->getSaveData().currcoin, 0) << "frame " << frame;
            for (const auto& pet : board->getPets()) {
                b2Body* body = pet->getBody();
                ASSERT_NE(body, nullptr) << "frame " << frame;
                bool inWorld = false;
                // Compares pointers along the world's body list without reading the pet's body, so
                // a stale pointer fails the check instead of being followed.
                for (b2Body* b = board->getworld()->GetBodyList(); b && !inWorld; b = b->GetNext()) inWorld = b == body;
                ASSERT_TRUE(inWorld) << "frame " << frame;
            }
            lastScore = current.score;
            lastMoves = current.movesLeft;
        }
    }
};

TEST_F(Soak, RandomFingersKeepEveryLevelConsistent) {
    for (int level : {1, 3, 12, 47, 90}) soakLevel(level, static_cast<unsigned>(level) * 7919u);
}

} // namespace
} // namespace bq::test
