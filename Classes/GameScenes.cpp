#include "GameScenes.h"

#include "GameManager.h"
#include "gameplay/GameplayScene.h"

void registerGameScenes() {
    // One line per scene, as the scenes arrive.
    GameManager::registerScene(kSceneGameplay, [] { return GameplayScene::create(); });
}
