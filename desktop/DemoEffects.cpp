// The effects corner of the demo scene: particles, frame animations, armatures and sound go here
// (this file belongs to the effects side of the engine; the demo calls it with its area).

#include "DemoScene.h"

namespace bq::desktop {

void addEffectsDemo(const DemoArea&) {}

} // namespace bq::desktop
