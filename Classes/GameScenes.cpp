#include "GameScenes.h"

#include "GameManager.h"
#ifdef BQ_WITH_GAMEPLAY
#include "gameplay/GameplayScene.h"
#endif

void registerGameScenes() {
    // One line per scene, as the scenes arrive.
#ifdef BQ_WITH_GAMEPLAY
    GameManager::registerScene(kSceneGameplay, [] { return GameplayScene::create(); });
#endif
}
