#pragma once
// Scene 3: the loading screen. It loads the sheets the scene stored in GameManager's
// sceneAfterLoading needs, then switches to that scene.

#include "engine/Scene.h"

class LoadResourceLayer;

class LoadingScene : public engine::Scene {
public:
    static LoadingScene* create();
    bool init() override;
    // The queues by destination: the title's sheets, the shop's sheets (unused), a level's (none).
    void loadLocation();
    void loadShop();
    void loadGame();
    void loadCompleted(engine::Ref* sender);

    LoadResourceLayer* getLoadResourceLayer() const { return layer; }

private:
    LoadResourceLayer* layer = nullptr;
};
