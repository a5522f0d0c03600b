// Music and sound effects, honouring the two sound switches of LevelManager.
#include "GameManager.h"
#include "LevelManager.h"
#include "engine/AudioEngine.h"

void GameManager::playEffect(const char* file) {
    if (!LevelManager::getInstance()->getIsEffect()) return;
    engine::AudioEngine::play2d(file, false, 1.0f);
}

void GameManager::playBackground(const char* file) {
    // With music off the call returns before stopAll, so sounds already playing go on.
    if (!LevelManager::getInstance()->getIsMusic()) return;
    engine::AudioEngine::stopAll();
    backgroundAudioId = engine::AudioEngine::play2d(file, true, 1.0f);
    isBackgroundPlaying = true;
}

void GameManager::stopSound(const char*) {
    engine::AudioEngine::stopAll();
    isBackgroundPlaying = false;
}

bool GameManager::setBackgroundPlaying(bool pause) {
    if (pause) {
        engine::AudioEngine::pause(backgroundAudioId);
    } else {
        engine::AudioEngine::resume(backgroundAudioId);
    }
    // The state is read after the pause or resume, so the result tells whether the track still
    // exists, not whether it is audible.
    return engine::AudioEngine::getState(backgroundAudioId) != engine::AudioState::ERROR;
}

void GameManager::switchMusic(bool on) {
    // The switch is set first because playBackground checks it and would start nothing while it
    // was still off.
    LevelManager::getInstance()->setIsMusic(on);
    if (!on) {
        setBackgroundPlaying(true);
    } else if (!setBackgroundPlaying(false)) {
        playBackground(kMusicMenus);
    }
}
