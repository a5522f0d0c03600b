/*
 * Maps a time fraction t in 0..1 to an eased fraction, without any state. In curves start slowly,
 * Out curves end slowly, and InOut curves join the two at the middle. The elastic and back curves
 * leave the range 0..1 on their way.
 */
#include "engine/Easing.h"

#include <cmath>

// The standard Penner curves.
namespace engine::easing {

namespace {
constexpr float kPi = 3.14159265358979f;
}

float linear(float t) { return t; }
float sineIn(float t) { return 1 - std::cos(t * kPi / 2); }
float sineOut(float t) { return std::sin(t * kPi / 2); }
float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }
// The power never reaches 0: at t = 0 it would give 2^-10, about 0.001, so the start is pinned.
// exponentialOut pins its end for the same reason.
float exponentialIn(float t) { return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1)); }
float exponentialOut(float t) { return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }
float exponentialInOut(float t) {
    if (t == 0 || t == 1) return t;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
}

// Four parabolas whose low points rise from 0 to 0.75, 0.9375 and 0.984375. The first reaches 1 at
// t = 1 / 2.75, because 7.5625 is 2.75 squared.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) { t -= 1.5f / 2.75f; return 7.5625f * t * t + 0.75f; }
    if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return 7.5625f * t * t + 0.9375f; }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
// The same curve turned around in time and value, so the bounces come first.
float bounceIn(float t) { return 1 - bounceOut(1 - t); }
float bounceInOut(float t) { return t < 0.5f ? bounceIn(t * 2) * 0.5f : bounceOut(t * 2 - 1) * 0.5f + 0.5f; }

float elasticIn(float t, float period) {
    if (t == 0 || t == 1) return t;
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
}
float elasticOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    // The quarter-period shift makes the sine -1 at t = 0, so the curve begins at 0. period must
    // not be 0.
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
}
float elasticInOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    // Rescales t to -1..1; both halves give 0.5 where they meet at 0.
    t = t * 2 - 1;
    float s = period / 4;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) * 0.5f + 1;
}

// Negative while t is below k / (k + 1), about 0.63: t = 0.5 gives about -0.088.
float backIn(float t) { const float k = 1.70158f; return t * t * ((k + 1) * t - k); }
float backOut(float t) { const float k = 1.70158f; t -= 1; return t * t * ((k + 1) * t + k) + 1; }

float easeIn(float t, float rate) { return std::pow(t, rate); }
float easeOut(float t, float rate) { return std::pow(t, 1 / rate); }
// With rate 2, t = 0.75 becomes 1.5 and gives 1 - 0.5 * 0.25 = 0.875.
float easeInOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1 - 0.5f * std::pow(2 - t, rate);
}

} // namespace engine::easing
