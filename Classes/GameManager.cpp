/*
 * Switches scenes by number through a table of factories that exists apart from the manager
 * instance. A switch records the new number, builds the scene and hands it to the director, and
 * goes back to the old number if no scene results.
 */
#include "GameManager.h"

#include <cstdlib>

#include "engine/Director.h"
#include "engine/Scene.h"

namespace {

std::array<GameManager::SceneFactory, kSceneCount>& sceneFactories() {
    static std::array<GameManager::SceneFactory, kSceneCount> factories;
    return factories;
}

bool isSceneNumber(int id) { return id >= 0 && id < kSceneCount; }

}  // namespace

GameManager::GameManager() {
    // The one generator of the whole game, seeded the same at every launch.
    srand48(0);
}

void GameManager::registerScene(int id, SceneFactory factory) {
    if (isSceneNumber(id)) sceneFactories()[id] = std::move(factory);
}

bool GameManager::hasScene(int id) { return isSceneNumber(id) && sceneFactories()[id] != nullptr; }

void GameManager::clearSceneFactories() {
    for (SceneFactory& factory : sceneFactories()) factory = nullptr;
}

void GameManager::runSceneWithID(int id) {
    // Both numbers change before the factory runs, so a scene can read them while it is built.
    // Going from 1 to 2 it sees previous 1 and current 2; after a failure both are 1.
    previousSceneId = currentSceneId;
    currentSceneId = id;
    if (!isSceneNumber(id)) {
        currentSceneId = previousSceneId;
        return;
    }
    const SceneFactory& factory = sceneFactories()[id];
    engine::Scene* scene = factory ? factory() : nullptr;
    if (!scene) {
        currentSceneId = previousSceneId;
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    if (!director->getRunningScene()) {
        director->runWithScene(scene);
    } else {
        director->replaceScene(scene);
    }
    currentSceneId = id;
}
