#pragma once
// The title screen, the level map and the loading screen over the real asset pack, with the
// platform side recorded and the notifications between screens and popups logged.

#include <string>

#include "support/PopupsFixture.h"
#include "engine/NotificationCenter.h"
#include "screens/MenuLayer.h"
#include "screens/MenuScene.h"
#include "screens/SelectLevelLayer.h"
#include "screens/SelectLevelScene.h"

namespace bq::test {

class ScreensFixture : public PopupsFixture {
protected:
    void SetUp() override {
        PopupsFixture::SetUp();
        auto* center = engine::NotificationCenter::getInstance();
        for (const char* name : {"show_popup_item", "sign_in_out_selected", "sign_in_out_check"})
            center->addObserver(this, name, [this, name](engine::Ref*) { posted.emplace_back(name); });
        game = GameManager::getInstance();
    }

    // Switches to scene `id` as the game does and lets the swap happen.
    template <class T>
    T* open(int id) {
        game->runSceneWithID(id);
        step();
        return dynamic_cast<T*>(director->getRunningScene());
    }
    MenuScene* openTitle() { return open<MenuScene>(kSceneMenu); }
    SelectLevelScene* openMap() { return open<SelectLevelScene>(kSceneSelectLevel); }

    SelectLevelLayer* mapLayer() const {
        auto* map = dynamic_cast<SelectLevelScene*>(director->getRunningScene());
        return map ? map->getLayer() : nullptr;
    }
    MenuLayer* titleLayer() const {
        auto* title = dynamic_cast<MenuScene*>(director->getRunningScene());
        return title ? title->getMenuLayer() : nullptr;
    }

    // The back key, as the host delivers it: it arrives with the next frame, and a scene it asks
    // for takes over at the one after.
    void pressBack() {
        director->queueKey(engine::KeyCode::BACK, true);
        director->queueKey(engine::KeyCode::BACK, false);
        step(2);
    }

    GameManager* game = nullptr;
};

} // namespace bq::test
