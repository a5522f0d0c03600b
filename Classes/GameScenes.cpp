/*
 * Fills GameManager's table with one factory per scene number. Each factory builds a new scene
 * when a switch asks for it, so this must run before the first switch.
 */
#include "GameScenes.h"

#include "GameManager.h"
#include "LoadingScene.h"
#include "gameplay/GameplayScene.h"
#include "screens/BackKey.h"
#include "screens/MenuScene.h"
#include "screens/SelectLevelScene.h"
#include "screens/TestScene.h"

void registerGameScenes() {
    GameManager::registerScene(kSceneMenu, [] { return MenuScene::create(); });
    GameManager::registerScene(kSceneSelectLevel, [] { return SelectLevelScene::create(); });
    GameManager::registerScene(kSceneGameplay, [] {
        GameplayScene* scene = GameplayScene::create();
        // Attached only when creation succeeded; a null scene is passed on, and GameManager then
        // keeps the current one.
        if (scene) BackKey::attach(scene, [scene] { BackKey::pauseLevel(scene); });
        return scene;
    });
    GameManager::registerScene(kSceneLoading, [] { return LoadingScene::create(); });
    GameManager::registerScene(kSceneTest, [] { return TestScene::create(); });
}
