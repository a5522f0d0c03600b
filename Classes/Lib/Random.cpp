#include "Lib/Random.h"

#include <ctime>

namespace {

constexpr uint32_t kSeedMask = 0x7FFFFFFFu;

// Seeds the shared generator from the clock when the library loads.
Random loadTimeRandom;

}  // namespace

Random::Random() { setSeed(static_cast<long>(std::time(nullptr))); }

Random::Random(long seed) { setSeed(seed); }

void Random::setSeed(long seed) { seed_ = static_cast<uint32_t>(static_cast<unsigned long>(seed)) & kSeedMask; }

uint32_t Random::next() {
    seed_ = (seed_ * 1103515245u + 12345u) & kSeedMask;
    return seed_;
}
