#pragma once
// Reads a board and finds what a player would do next. Two players: the expert takes the longest
// chain that the chain rules would accept, or a bomb worth tapping; the casual player picks one
// of the chains it sees at random, longer ones more often, and seldom thinks of a bomb.
// Pure reading: it changes nothing.

#include <cstdint>
#include <vector>

#include "engine/Types.h"

class GameplayLayer;
class Pet;

struct PlannedMove {
    // The pets to visit in order; a single bomb means "tap it".
    std::vector<Pet*> pets;
    bool isBombTap = false;
    // What the move is worth to the planner (pets destroyed, weighted toward the level's target).
    double value = 0;
};

// The bot's own random numbers (splitmix64): the same sequence for a seed on every platform, and
// apart from the game's generator, so a bot's choices never shift what the board does.
class BotRandom {
public:
    explicit BotRandom(uint64_t seed = 0) : state_(seed) {}
    uint64_t next();
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Uniform in [low, high].
    int between(int low, int high) { return low + static_cast<int>(next() % static_cast<uint64_t>(high - low + 1)); }

private:
    uint64_t state_;
};

// How a casual player chooses.
struct CasualStyle {
    double lengthPower = 2;      // a chain of L pets is chosen with weight L^lengthPower
    double bombChance = 0.12;    // chance, per move, of thinking of a bomb on the board at all
};

class ChainPlanner {
public:
    // `expansionBudget` bounds the longest-path search per board.
    explicit ChainPlanner(int expansionBudget = 40000) : budget_(expansionBudget) {}
    // The best move on the board now; empty when there is none.
    PlannedMove plan(const GameplayLayer& board) const;
    // A casual player's move: one finger walk from every pet that has a partner (each step to a
    // random pet not yet in the chain, until none is left), a walk of 3 or more is a candidate,
    // and one is drawn with weight length^lengthPower times the colour's weight. Empty when the
    // board offers no chain and no bomb came to mind.
    PlannedMove planCasual(const GameplayLayer& board, BotRandom& random, const CasualStyle& style = {}) const;

    // Whether the chain rules link `a` to `b` on this board (same colour, in reach, unblocked).
    static bool canLink(const GameplayLayer& board, const Pet* a, const Pet* b);

private:
    int budget_;
};
