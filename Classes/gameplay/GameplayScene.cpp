#include "gameplay/GameplayScene.h"

#include "GameManager.h"
#include "gameplay/GameplayLayer.h"
#include "platform/NativeUtils.h"

GameplayScene* GameplayScene::create() { return engine::createAndInit<GameplayScene>(); }

bool GameplayScene::init() {
    if (!Scene::init()) return false;
    NativeUtils::hideAd();
    GameManager::getInstance()->playBackground("sounds/bg_heads_or_tails.mp3");
    layer = GameplayLayer::create();
    if (layer) addChild(layer);
    return true;
}
