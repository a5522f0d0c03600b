#pragma once
// A level on the play field, headless: the game's resources, a fresh LevelManager over a temporary
// directory, the recording audio backend, and helpers to lay out a board by hand.

#include <memory>
#include <vector>

#include "AssetPack.h"
#include "support/RulesFixture.h"
#include "GameManager.h"
#include "GameScenes.h"
#include "LevelManager.h"
#include "Lib/AnimatePacker.h"
#include "engine/Armature.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "gameplay/GameplayLayer.h"
#include "gameplay/GameplayScene.h"
#include "gameplay/HudLayer.h"

namespace bq::test {

class GameplayFixture : public RulesFixture {
protected:
    void SetUp() override {
        RulesFixture::SetUp();
        files->setResourceRoot(BQ_RESOURCES_DIR);
        files->setSearchPaths({"hd", "anims"});
        director->setContentScaleFactor(0.5f);
        loadGameResourcesOnce();
        audio = new engine::NullAudioBackend();
        engine::AudioEngine::setBackend(std::unique_ptr<engine::AudioBackend>(audio));
        registerGameScenes();
        levels = startLevels();
        levels->setIsMusic(true);
        levels->setIsEffect(true);
        srand48(0);
    }

    void TearDown() override {
        layer = nullptr;
        RulesFixture::TearDown();
        engine::AudioEngine::setBackend(nullptr);
    }

    static void loadGameResourcesOnce() {
        static bool loaded = false;
        if (loaded) return;
        loaded = true;
        auto* frames = engine::SpriteFrameCache::getInstance();
        for (const char* sheet : AssetPack::kSharedSheets) frames->addSpriteFramesWithFile(sheet);
        for (const char* file : AssetPack::kFrameAnimations) AnimatePacker::getInstance()->loadAnimations(file);
        for (const char* file : AssetPack::kArmatureFiles) engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(file);
    }

    // A level made up for the test, installed as level `index` (0-based).
    static strMapData level(int maptype, int timetype, int totalstep, int neededscore = 100000) {
        strMapData map{};
        map.id = 1;
        map.maptype = maptype;
        map.timetype = timetype;
        map.totalstep = totalstep;
        map.neededscore = neededscore;
        map.totalpetcolor = 4;
        map.totalpet = 40;
        return map;
    }

    // Starts the play field of `map` as level `index` and runs its first frame. The board is
    // empty: tests place pets themselves (the drop at 3.5 s is skipped). Unless told otherwise,
    // it then waits until the target popup has gone, as the board takes no touch before.
    GameplayLayer* startLevel(const strMapData& map, int index = 3, bool zeroGravity = true,
                              bool waitOutTargetPopup = true) {
        levels->playLevel(index);
        levels->setMapData(map);
        levels->resetCurrentData();
        auto* scene = GameplayScene::create();
        director->replaceScene(scene);
        step();
        layer = scene->getGameplayLayer();
        layer->stopAllActions();  // no automatic drop: the test lays out the board
        if (zeroGravity) layer->getworld()->SetGravity(b2Vec2(0, 0));
        if (waitOutTargetPopup) {
            stepFor(4.4f);  // the target popup holds every touch for its 4.3 s on screen
            audio->clearHistory();
        }
        return layer;
    }

    // Starts the frame step and the HUD's clock, as the drop at 3.5 s would.
    void startTicking() {
        layer->schedule([this](float dt) { layer->ticked(dt); }, "ticked");
        layer->getHud()->start();
    }

    Pet* placePet(float x, float y, ePetColor colour, ePetType type = kPetTypeNormal) {
        Pet* pet = layer->createPet(type, {x, y});
        pet->setPetColor(colour);
        return pet;
    }

    // A row of `count` touching pets of one colour, `gap` points apart, from (x, y).
    std::vector<Pet*> placeRow(int count, float x, float y, ePetColor colour, float gap = 200) {
        std::vector<Pet*> row;
        for (int i = 0; i < count; ++i) row.push_back(placePet(x + gap * static_cast<float>(i), y, colour));
        return row;
    }

    // The finger through the play field's own touch handlers, in window points.
    void drag(const std::vector<engine::Vec2>& points) {
        touchDown(points.front().x, points.front().y);
        for (size_t i = 1; i < points.size(); ++i) touchMove(points[i].x, points[i].y);
        touchUp(points.back().x, points.back().y);
    }
    void dragThrough(const std::vector<Pet*>& chain) {
        std::vector<engine::Vec2> points;
        for (Pet* pet : chain) points.push_back(pet->getPosition());
        drag(points);
    }

    int playedCount(const std::string& file) const {
        int n = 0;
        for (const auto& played : audio->history()) n += played.file == file;
        return n;
    }

    engine::NullAudioBackend* audio = nullptr;  // owned by the audio engine
    LevelManager* levels = nullptr;
    GameplayLayer* layer = nullptr;
};

} // namespace bq::test
