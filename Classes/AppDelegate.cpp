#include "AppDelegate.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "AccountProgressCloud.h"
#include "AccountTitle.h"
#include "AssetPack.h"
#include "GameManager.h"
#include "GameScenes.h"
#include "LevelManager.h"
#include "Lib/AnimatePacker.h"
#include "engine/Armature.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "screens/MenuScene.h"
#include "sdk/VemloxSdk.h"

namespace {

constexpr float kDesignWidth = 1536;
constexpr float kDesignHeight = 2048;
// All art is drawn for 768 × 1024.
constexpr float kArtWidth = 768;
constexpr float kArtHeight = 1024;

GLContextAttrs contextAttrs;

}  // namespace

void AppDelegate::initGLContextAttrs() { contextAttrs = {8, 8, 8, 8, 24, 8}; }

const GLContextAttrs& AppDelegate::getGLContextAttrs() { return contextAttrs; }

bool AppDelegate::applicationDidFinishLaunching() {
    // 1. The host owns the window (see kWindowTitle and the frame size it is asked for).
    engine::Director* director = engine::Director::getInstance();

    // 2. Portrait 1536 × 2048, the whole width always shown.
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FIXED_WIDTH);

    // 3. The art and animations, at half the design size.
    engine::FileUtils::getInstance()->setSearchPaths(AssetPack::kSearchPaths);
    director->setContentScaleFactor(std::min(kArtWidth / kDesignWidth, kArtHeight / kDesignHeight));

    // 4. No frame statistics are drawn by this engine; 60 frames a second.
    director->setAnimationInterval(1.0f / 60);

    // 5. The account client talks to the live service (whatever address the host configured).
    VemloxSDK::VemloxSdk::GetInstance()->setUseLiveServer(true);

    // 6. Shared sprite sheets, their pictures decoded side by side.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFiles(
        {std::begin(AssetPack::kSharedSheets), std::end(AssetPack::kSharedSheets)});

    // 7. Frame animations.
    for (const char* file : AssetPack::kFrameAnimations) AnimatePacker::getInstance()->loadAnimations(file);

    // 8. Skeletal animations of the pets, bombs and effects.
    for (const char* file : AssetPack::kArmatureFiles) engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(file);

    // 9. Levels and progress, then the sound switches from the settings store.
    LevelManager* levels = LevelManager::getInstance();
    levels->setProgressCloud(AccountProgressCloud::shared());
    levels->loadMaps();
    levels->loadDataUser();
    levels->loadSoundSwitches();

    // 10. The main menu, with the account's session and sign-in popup.
    MenuScene::setAccount(AccountTitle::shared());
    registerGameScenes();
    GameManager::getInstance()->runSceneWithID(kSceneMenu);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::pauseAll();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::resumeAll();
    // Resuming everything also resumes music the player had switched off: pause it again.
    if (!LevelManager::getInstance()->getIsMusic()) GameManager::getInstance()->setBackgroundPlaying(true);
    if (GameManager::getInstance()->isSignedIn) LevelManager::getInstance()->checkFulFillExchange();
}
