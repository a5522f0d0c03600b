#pragma once
// Easing curves: map t in [0, 1] to eased progress; each is 0 at 0 and 1 at 1.

namespace engine::easing {

float linear(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float backIn(float t);
float backOut(float t);
// Power curves with `rate`: t^rate and 1 − (1 − t)^rate style, as the EaseIn/EaseOut wrappers use.
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);

} // namespace engine::easing
