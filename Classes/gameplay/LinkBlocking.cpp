/*
 * Measures how close board objects lie to the straight line between two pets and reports the line
 * blocked at the first one that is too near. The obstacle is tested before the pets, both by the
 * same segment distance.
 */
#include "gameplay/LinkBlocking.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "gameplay/GameplayTypes.h"
#include "gameplay/Pet.h"

using engine::Vec2;

double distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    double len2 = dx * dx + dy * dy;
    // Position of p's foot on the line as a fraction from a to b. A segment of no length gets -1,
    // which avoids a division by zero and falls through to the end-point distances.
    double t = len2 > 0 ? ((static_cast<double>(p.x) - a.x) * dx + (static_cast<double>(p.y) - a.y) * dy) / len2 : -1;
    if (t >= 0 && t <= 1)
        return std::fabs((static_cast<double>(a.y) - p.y) * dx - (static_cast<double>(a.x) - p.x) * dy) / std::sqrt(len2);
    double da = std::hypot(static_cast<double>(p.x) - a.x, static_cast<double>(p.y) - a.y);
    double db = std::hypot(static_cast<double>(p.x) - b.x, static_cast<double>(p.y) - b.y);
    return std::min(da, db);
}

bool isLinkBlocked(const b2World& world, const engine::Node* obstacle, const engine::Node* a, const engine::Node* b,
                   const LinkBlockRule& rule) {
    Vec2 from = a->getPosition(), to = b->getPosition();
    if (rule.obstacleBlocks && obstacle && distanceToSegment(obstacle->getPosition(), from, to) < kObstacleBlock)
        return true;
    if (!rule.petsBlock) return false;
    // Pets waiting to pop still have their bodies and still block.
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
        // The physics library reads user data through a non-const body only; nothing is changed.
        const auto* pet = dynamic_cast<const Pet*>(nodeOfBody(const_cast<b2Body*>(body)));
        if (!pet || pet == a || pet == b) continue;
        // With kChain, a pet of radius 90 has nearDistance 120 and blocks when its centre is less
        // than 96 points away.
        if (distanceToSegment(pet->getPosition(), from, to) < rule.petFactor * pet->nearDistance) return true;
    }
    return false;
}
