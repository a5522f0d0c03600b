/*
 * Turns the board into a graph of pets that can link and picks a move from it. canLink() decides
 * each edge, LinkGraph collects them, and both planners work on its indices until they turn the
 * chosen ones back into pets. plan() searches for the longest path within a budget, then weighs it
 * against the best bomb; planCasual() may think of a bomb first and otherwise draws among random
 * walks. The pets in a move are borrowed from the board, so a move must not be kept longer than
 * they live.
 */
#include "bot/ChainPlanner.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "LevelManager.h"
#include "engine/Sprite.h"
#include "gameplay/GameplayLayer.h"

namespace {

bool onBoard(const Pet* pet) {
    return !pet->getIsDelete() && pet->getPetState() == kPetStateNormal && pet->getBody() &&
           pet->getPositionY() < 2000 && pet->getPositionY() > 0;
}

// Colours that still count toward an unfinished colour target weigh more.
double colourWeight(int colour) {
    // On maps of type 1 a colour that is still short of its target weighs 1.35 and any other 0.35.
    // Three wanted pets (4.05) therefore beat eleven unwanted ones (3.85). On other map types each
    // colour weighs 1, so only numbers count.
    LevelManager* levels = LevelManager::getInstance();
    strMapData map = levels->getMapData();
    if (map.maptype != 1) return 1;
    strCurrentData current = levels->getCurrentData();
    double weight = 0.35;
    for (int i = 0; i < map.totalneededpetcolor && i < 3; ++i)
        if (map.petcolor[i] == colour && current.colourCount[i] < map.neededcolor[i]) weight += 1;
    return weight;
}

// The pets a chain may use and which of them link to which.
struct LinkGraph {
    // links[i] holds indices into pets, so the two vectors must stay in step and pets must not be
    // reordered after the links are built.
    std::vector<Pet*> pets;
    std::vector<std::vector<int>> links;

    explicit LinkGraph(const GameplayLayer& board) {
        for (const auto& ref : board.getPets())
            if (onBoard(ref.get()) && (ref->getPetType() == kPetTypeNormal || ref->getPetType() == kPetTypeBig))
                pets.push_back(ref.get());
        const size_t n = pets.size();
        links.resize(n);
        // Each pair is tested once and stored in both directions, which relies on canLink() giving
        // the same answer either way round.
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                if (ChainPlanner::canLink(board, pets[i], pets[j])) {
                    links[i].push_back(static_cast<int>(j));
                    links[j].push_back(static_cast<int>(i));
                }
    }
};

// The bomb on the board that clears the most (weighted by colour), with its value; none when no
// bomb would clear two pets.
PlannedMove bestBombTap(const GameplayLayer& board) {
    PlannedMove best;
    for (const auto& ref : board.getPets()) {
        Pet* bomb = ref.get();
        if (bomb->getPetType() != kPetTypeBomb || !onBoard(bomb)) continue;
        double hits = 0;
        for (const auto& other : board.getPets()) {
            const Pet* q = other.get();
            if (q == bomb || q->getPetType() == kPetTypeBomb || q->getIsDelete()) continue;
            if (static_cast<int>(bomb->getPosition().distance(q->getPosition())) <= kBombReach)
                hits += colourWeight(q->getPetColor());
        }
        // The threshold is on weighted hits, not on a count: with unwanted colours on a type 1
        // map, five pets (1.75) are too few and six (2.1) are enough. The added 1 stands for the
        // bomb itself. On equal values the bomb found first stays.
        if (hits >= 2 && hits + 1 > best.value) {
            best.pets.assign(1, bomb);
            best.isBombTap = true;
            best.value = hits + 1;
        }
    }
    return best;
}

} // namespace

uint64_t BotRandom::next() {
    // Unsigned overflow wraps by definition here, and the sequence depends on it. The state moves
    // on before it is mixed, so a seed of 0 works like any other.
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

bool ChainPlanner::canLink(const GameplayLayer& board, const Pet* a, const Pet* b) {
    if (b->getPetColor() != a->getPetColor()) return false;
    // The distance is cut to a whole number before the comparison, so a pair up to just under one
    // unit beyond kLinkDistance still links. The colour and distance tests come before the
    // blocking test, which needs the world.
    if (static_cast<int>(a->getPosition().distance(b->getPosition())) > kLinkDistance) return false;
    return !isLinkBlocked(board.getWorld(), board.getTrapSprite(), a, b, link_rule::kChain);
}

PlannedMove ChainPlanner::plan(const GameplayLayer& board) const {
    const LinkGraph graph(board);
    const std::vector<Pet*>& candidates = graph.pets;
    const std::vector<std::vector<int>>& links = graph.links;
    const size_t n = candidates.size();

    PlannedMove best;
    int expansions = 0;
    std::vector<int> path, bestPath;
    std::vector<char> used(n, 0);
    std::function<void(int)> extend = [&](int at) {
        // The budget is shared by the searches from all starts. Once it is spent, each pending
        // call returns at once and the recursion unwinds, with bestPath keeping the longest path
        // found so far.
        if (++expansions > budget_) return;
        if (path.size() > bestPath.size()) bestPath = path;
        for (int next : links[static_cast<size_t>(at)]) {
            if (used[static_cast<size_t>(next)]) continue;
            used[static_cast<size_t>(next)] = 1;
            path.push_back(next);
            extend(next);
            path.pop_back();
            // Freeing the pet again lets other branches of the search use it; without this the
            // search would follow little more than one path per start.
            used[static_cast<size_t>(next)] = 0;
        }
    };
    // Start from the ends of groups (fewest links) first: long chains start there.
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    // Equal link counts fall back to the index, so the same board gives the same search order and,
    // under a tight budget, the same move.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        size_t la = links[static_cast<size_t>(a)].size(), lb = links[static_cast<size_t>(b)].size();
        return la != lb ? la < lb : a < b;
    });
    for (int start : order) {
        if (links[static_cast<size_t>(start)].empty()) continue;
        bestPath.clear();
        path.assign(1, start);
        used.assign(n, 0);
        used[static_cast<size_t>(start)] = 1;
        int before = expansions;
        extend(start);
        if (expansions - before <= 0) break;
        if (bestPath.size() >= 3) {
            double weight = colourWeight(candidates[static_cast<size_t>(start)]->getPetColor());
            // Links join equal colours only, so the weight of the start holds for the whole chain.
            // A big pet adds half a pet more: five pets of weight 1 with one big among them are
            // worth 5.5.
            double value = static_cast<double>(bestPath.size()) * weight;
            for (int index : bestPath)
                if (candidates[static_cast<size_t>(index)]->getPetType() == kPetTypeBig) value += 0.5 * weight;
            if (value > best.value) {
                best.pets.clear();
                for (int index : bestPath) best.pets.push_back(candidates[static_cast<size_t>(index)]);
                best.value = value;
                best.isBombTap = false;
            }
        }
        if (expansions > budget_) break;
    }

    // A bomb costs no move: tap it when it clears more than the best chain would.
    if (PlannedMove bomb = bestBombTap(board); bomb.isBombTap && bomb.value > best.value) return bomb;
    return best;
}

PlannedMove ChainPlanner::planCasual(const GameplayLayer& board, BotRandom& random, const CasualStyle& style) const {
    // This number is drawn even when the board has no bomb, and the walks below draw more;
    // changing the number or order of draws changes later choices for the same seed.
    if (random.unit() < style.bombChance) {
        if (PlannedMove bomb = bestBombTap(board); bomb.isBombTap) return bomb;
    }
    const LinkGraph graph(board);
    const size_t n = graph.pets.size();
    std::vector<std::vector<int>> walks;
    std::vector<double> weights;
    double total = 0;
    std::vector<char> used(n, 0);
    std::vector<int> open;
    for (size_t start = 0; start < n; ++start) {
        if (graph.links[start].empty()) continue;
        used.assign(n, 0);
        std::vector<int> walk{static_cast<int>(start)};
        used[start] = 1;
        // Each round marks one more pet as used, so the walk ends after n pets at the latest.
        for (;;) {
            open.clear();
            for (int next : graph.links[static_cast<size_t>(walk.back())])
                if (!used[static_cast<size_t>(next)]) open.push_back(next);
            if (open.empty()) break;
            int next = open[static_cast<size_t>(random.between(0, static_cast<int>(open.size()) - 1))];
            used[static_cast<size_t>(next)] = 1;
            walk.push_back(next);
        }
        if (walk.size() < 3) continue;
        // With lengthPower 2, walks of 3 and 6 pets of equal colour weight get 9 and 36, so the
        // longer one is picked four times out of five.
        double weight = std::pow(static_cast<double>(walk.size()), style.lengthPower) * colourWeight(graph.pets[start]->getPetColor());
        total += weight;
        weights.push_back(weight);
        walks.push_back(std::move(walk));
    }
    PlannedMove move;
    if (walks.empty()) return move;
    // The pick runs through the weights in order: with 9 and 36, a pick of 20 leaves 11 after the
    // first walk and lands in the second. The loop stops at the last walk, so rounding in the
    // total cannot take it past the end.
    double pick = random.unit() * total;
    size_t chosen = 0;
    while (chosen + 1 < walks.size() && pick >= weights[chosen]) pick -= weights[chosen++];
    for (int index : walks[chosen]) move.pets.push_back(graph.pets[static_cast<size_t>(index)]);
    move.value = static_cast<double>(move.pets.size());
    return move;
}
