#pragma once
// Whether the straight line between two pets is blocked: one rule for the chain, the power-mode
// extras, the hints and the bot, with what differs between them as parameters.

#include "engine/Types.h"

class b2World;
namespace engine { class Node; }

// Points from the line within which the obstacle's centre blocks it.
constexpr double kObstacleBlock = 60;

struct LinkBlockRule {
    // A pet (other than the two ends) whose centre is closer to the line than this many times
    // its own nearDistance blocks it.
    double petFactor;
    // Whether the other pets block at all.
    bool petsBlock;
    // Whether the obstacle (log or wheel) blocks.
    bool obstacleBlocks;
};

// The uses, each with its rule.
namespace link_rule {
// A chain of same-coloured pets.
constexpr LinkBlockRule kChain{0.8, true, true};
// A colour pet at the chain's head reaches over the obstacle, but pets block it more.
constexpr LinkBlockRule kFromColourPet{1.0, true, false};
// Power mode's extra pets of other colours; an extra already taken is no longer blocked by pets.
constexpr LinkBlockRule kPowerExtra{1.0, true, true};
constexpr LinkBlockRule kPowerExtraTaken{1.0, false, true};
// The hints' search for a chain to show, which ignores the obstacle.
constexpr LinkBlockRule kHint{0.8, true, false};
}

// Whether the line from `a` to `b` (window points) is blocked by the pets with a body in
// `world` or by `obstacle` (none: no obstacle on the board).
bool isLinkBlocked(const b2World& world, const engine::Node* obstacle, const engine::Node* a, const engine::Node* b,
                   const LinkBlockRule& rule);

// Distance in points from `p` to the segment from `a` to `b`.
double distanceToSegment(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b);
