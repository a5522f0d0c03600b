#include "GameScenes.h"

#include "GameManager.h"

void registerGameScenes() {
    // One line per scene, as the scenes arrive, e.g.
    //   GameManager::registerScene(kSceneGameplay, [] { return GameplayScene::create(); });
}
