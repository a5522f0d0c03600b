/*
 * A scene whose init may refuse the level; the play field pointer stays null until init builds it.
 */
#pragma once
// Scene 2: one level being played.

#include "engine/Scene.h"

class GameplayLayer;

class GameplayScene : public engine::Scene {
public:
    static GameplayScene* create();
    bool init() override;
    GameplayLayer* getGameplayLayer() const { return layer; }

private:
    GameplayLayer* layer = nullptr;
};
