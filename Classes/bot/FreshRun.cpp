#include "bot/FreshRun.h"

#include <cstdlib>

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/AudioEngine.h"

void startFreshRun(int level, long seed) {
    engine::AudioEngine::stopAll();
    GameManager* game = GameManager::getInstance();
    game->isLampMusic = false;
    LevelManager* levels = LevelManager::getInstance();
    levels->createDataUser();
    levels->playLevel(level - 1);
    game->runSceneWithID(kSceneGameplay);
    // The scene swaps in at the start of the next frame; nothing draws a number before it.
    srand48(seed);
}
