/*
 * Brings the whole game up once per process on top of the headless engine, then lets a harness
 * advance it by frames. The order matters: the writable path is set and locked before the level
 * manager loads user data.
 */
#include "FuzzGame.h"

#include <memory>

#include "AssetPack.h"
#include "FuzzSupport.h"
#include "GameManager.h"
#include "GameScenes.h"
#include "LevelManager.h"
#include "Lib/AnimatePacker.h"
#include "engine/Armature.h"
#include "engine/AudioEngine.h"
#include "engine/DirectoryLock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"

namespace bq::fuzz {

const std::string& setUpGame() {
    static std::string dataDir;
    // The path doubles as the "already done" flag.
    if (!dataDir.empty()) return dataDir;
    setUpHeadlessEngine();
    dataDir = freshDirectory("game");
    // Replaces the "data" folder that setUpHeadlessEngine() chose.
    engine::FileUtils::getInstance()->setWritablePath(dataDir);
    // Held to the end of the process, past the static destructors the lock itself depends on.
    static auto* lock = new engine::DirectoryLock;
    // The macro evaluates its condition in every build, unlike assert(), so the lock is really
    // taken.
    BQ_FUZZ_CHECK(lock->acquire(dataDir) == engine::DirectoryLock::Result::LOCKED);
    auto* frames = engine::SpriteFrameCache::getInstance();
    for (const char* sheet : AssetPack::kSharedSheets) frames->addSpriteFramesWithFile(sheet);
    for (const char* file : AssetPack::kFrameAnimations) AnimatePacker::getInstance()->loadAnimations(file);
    for (const char* file : AssetPack::kArmatureFiles) engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(file);
    engine::AudioEngine::setBackend(std::make_unique<engine::NullAudioBackend>());
    registerGameScenes();
    LevelManager* levels = LevelManager::getInstance();
    levels->loadMaps();
    levels->loadDataUser();
    return dataDir;
}

void stepFrames(int frames) { engine::Director::getInstance()->stepFrames(frames); }

} // namespace bq::fuzz
