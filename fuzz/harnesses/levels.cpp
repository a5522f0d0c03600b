// The level table ("maps.plist") with the rules of a run over each level it defines, and, for
// some inputs, the first level the table lets be played started on the play field until its pets
// have dropped. Levels out of range are refused, so no input can start one.
#include <algorithm>

#include "FuzzGame.h"
#include "FuzzSupport.h"
#include "GameManager.h"
#include "LevelManager.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bq::fuzz::setUpGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bq::fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    auto* files = engine::FileUtils::getInstance();
    std::string table = bq::fuzz::freshDirectory("levels");
    bq::fuzz::writeFile(table + "maps.plist", in.rest());
    files->setResourceRoot(table);
    files->setSearchPaths({});

    LevelManager::resetForTests();
    LevelManager* levels = LevelManager::getInstance();
    levels->loadMaps();
    files->setResourceRoot(bq::fuzz::resourcesDirectory());
    files->setSearchPaths({"hd", "anims"});
    levels->loadDataUser();
    BQ_FUZZ_CHECK(levels->getLevelCount() >= 0 && levels->getLevelCount() <= kMaxLevels);

    // The rules of a short run on every level that may be played: a few pops of every colour, a
    // step, a tick. (A refused level is never started, by a screen, a bot or a replay.)
    for (int index = 0; index < levels->getLevelCount(); ++index) {
        strMapData map = levels->getLevelData(index);
        BQ_FUZZ_CHECK(map.id == index + 1);
        BQ_FUZZ_CHECK(levels->isLevelPlayable(index) == LevelManager::checkLevel(map).empty());
        if (!levels->isLevelPlayable(index)) continue;
        levels->setMapData(map);
        levels->resetCurrentData();
        for (int round = 0; round < 3; ++round) {
            for (int colour = 0; colour <= 7; ++colour) levels->countUpPet(colour);
            levels->countUpScore(250);
            levels->countUpPower();
            levels->countUpStep();
            levels->countUpTime();
            levels->IsGameWin();
            levels->IsGameOver();
            int stars = levels->getCurrStar();
            BQ_FUZZ_CHECK(stars >= 0 && stars <= 3);
            int percent = levels->getPowerPercent();
            BQ_FUZZ_CHECK(percent >= 0 && percent <= 100);
        }
    }

    int playable = 0;
    while (playable < levels->getLevelCount() && !levels->isLevelPlayable(playable)) ++playable;
    if ((mode & 1) && playable < levels->getLevelCount()) {
        levels->playLevel(playable);
        GameManager::getInstance()->runSceneWithID(kSceneGameplay);
        bq::fuzz::stepFrames(240);  // the pets drop at 3.5 s
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        bq::fuzz::stepFrames(1);
    }
    return 0;
}
