#pragma once
// A linear congruential generator whose one 31-bit seed is shared by every instance.

#include <cstdint>

class Random {
public:
    // Seeds with the current time in seconds.
    Random();
    explicit Random(long seed);

    // The shared seed becomes the low 31 bits of `seed`.
    void setSeed(long seed);
    // Steps the shared seed (× 1103515245 + 12345, low 31 bits) and returns it.
    uint32_t next();

    static uint32_t getSeed() { return seed_; }

private:
    static inline uint32_t seed_ = 0;
};
