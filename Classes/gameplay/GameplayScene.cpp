#include "gameplay/GameplayScene.h"

#include "GameManager.h"
#include "LevelManager.h"
#include "Lib/Utilities.h"
#include "engine/Log.h"
#include "gameplay/GameplayLayer.h"
#include "platform/NativeUtils.h"

GameplayScene* GameplayScene::create() { return engine::createAndInit<GameplayScene>(); }

bool GameplayScene::init() {
    if (!Scene::init()) return false;
    // Every way into a level checks first; should one not, a refused level builds no play field
    // and the scene before it stays.
    LevelManager* levels = LevelManager::getInstance();
    if (std::string problem = levels->getLevelProblem(levels->getCurrMapId()); !problem.empty()) {
        engine::log(engine::LogLevel::Warning, "levels", "%s", problem.c_str());
        Utilities::pushLog(problem.c_str());
        return false;
    }
    NativeUtils::hideAd();
    GameManager::getInstance()->playBackground("sounds/bg_heads_or_tails.mp3");
    layer = GameplayLayer::create();
    if (layer) addChild(layer);
    return true;
}
