/*
 * Draws floats between two bounds from one shared generator, built on first use and reseeded
 * through seedRandom.
 */
#include "engine/EffectsRandom.h"

#include "engine/ParticleSystem.h"

namespace engine::effects {

namespace {
ParticleRandom& generator() {
    static ParticleRandom random(0);
    return random;
}
} // namespace

float rangeRand(float min, float max) { return min + generator().unit() * (max - min); }

void seedRandom(uint64_t seed) { generator().seed(seed); }

} // namespace engine::effects
