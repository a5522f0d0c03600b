#pragma once
// Reads a board and finds what a decent player would do next: the longest chain that the
// chain rules would accept, or a bomb worth tapping. Pure reading: it changes nothing.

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

class ChainPlanner {
public:
    // `expansionBudget` bounds the longest-path search per board.
    explicit ChainPlanner(int expansionBudget = 40000) : budget_(expansionBudget) {}
    // The best move on the board now; empty when there is none.
    PlannedMove plan(const GameplayLayer& board) const;

    // Whether the chain rules link `a` to `b` on this board (same colour, in reach, unblocked).
    static bool canLink(const GameplayLayer& board, const Pet* a, const Pet* b);

private:
    int budget_;
};
