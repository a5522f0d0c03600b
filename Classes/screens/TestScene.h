#pragma once
// Scene 4, a developer scene: a green layer, a "<<BACK TO MAP" button and a HUD on top. Nothing
// in the game opens it.

#include "engine/Scene.h"

class TestScene : public engine::Scene {
public:
    static TestScene* create();
    bool init() override;
};
