#pragma once
// The demo scene the host shows until the game's own scenes are wired in: every widget and
// drawing feature of the engine on one screen, from the small picture set in tests/fixtures/demo.

#include <string>

namespace engine {
class Node;
class Scene;
} // namespace engine

namespace bq::desktop {

// Where a demo section may draw: a node at the bottom-left of its free area, in design points.
struct DemoArea {
    engine::Node* stage = nullptr;   // add children here; (0, 0) is the area's bottom-left corner
    float width = 0, height = 0;     // the area's size in points
    std::string resources;           // directory of the demo pictures (ends with '/')
};

// Builds the demo scene and runs it (runWithScene).
void runDemoScene();
engine::Scene* createDemoScene();

// The effects part of the demo (particles, frame animations, armatures, sound): defined in
// DemoEffects.cpp, called with the lower-right area of the screen.
void addEffectsDemo(const DemoArea& area);

// The game toolkit's dialog (DemoToolkit.cpp): opened over a capture of the demo once it is
// drawn, on a layer beside `root`.
void addToolkitDemo(engine::Node* root);

} // namespace bq::desktop
