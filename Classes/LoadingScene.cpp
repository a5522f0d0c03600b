/*
 * Builds the loading layer, fills its queue for the coming scene and starts it; the layer's
 * callback then runs that scene. The queue must be filled before startLoad, which works on a copy
 * of the images queued so far.
 */
#include "LoadingScene.h"

#include "GameManager.h"
#include "LoadResourceLayer.h"

LoadingScene* LoadingScene::create() { return engine::createAndInit<LoadingScene>(); }

bool LoadingScene::init() {
    if (!Scene::init()) return false;
    layer = LoadResourceLayer::create([this](engine::Ref* sender) { loadCompleted(sender); });
    if (!layer) return false;
    addChild(layer);
    const int next = GameManager::getInstance()->getSceneAfterLoading();
    if (next == kSceneMenu) loadLocation();
    else if (next == kSceneGameplay) loadGame();
    layer->startLoad();
    return true;
}

void LoadingScene::loadLocation() {
    // The empty path counts as an entry of its own, so with the five sheets each completion is
    // worth 100 / 6 percent.
    layer->addImage("");
    static const char* const sheets[][2] = {{"Menu0.plist", "Menu0.png"}, {"Menu1.plist", "Menu1.png"},
                                            {"Menu2.plist", "Menu2.png"}, {"Menu3.plist", "Menu3.png"},
                                            {"Menu4.plist", "Menu4.png"}};
    for (const auto& sheet : sheets) layer->addPlist(sheet[0], sheet[1]);
}

void LoadingScene::loadShop() {
    layer->addImage("");
    layer->addPlist("Equip0.plist", "Equip0.png");
    layer->addPlist("Equip1.plist", "Equip1.png");
}

void LoadingScene::loadGame() {}

void LoadingScene::loadCompleted(engine::Ref*) {
    GameManager* game = GameManager::getInstance();
    // The destination is read again here, so a value changed during loading takes effect.
    game->runSceneWithID(game->getSceneAfterLoading());
}
