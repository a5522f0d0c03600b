#pragma once
// The engine's random numbers for visual effects (screen shakes and the like).
//
// One process-wide sequence of its own, kept apart from the C library's lrand48: the game draws
// its rules from lrand48 and replays depend on that sequence, so an effect must never take from it.
// Particle systems have generators of their own, one per system.

#include <cstdint>

namespace engine::effects {

// Uniform in [min, max).
float rangeRand(float min, float max);
// Restarts the sequence (tests; a fresh process starts from seed 0).
void seedRandom(uint64_t seed);

} // namespace engine::effects
