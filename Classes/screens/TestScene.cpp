/*
 * Shows the HUD layer by itself on a translucent green field, with a large label in the middle
 * that leads back to the level map.
 */
#include "screens/TestScene.h"

#include "GameManager.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "gameplay/HudLayer.h"

using namespace engine;

TestScene* TestScene::create() { return createAndInit<TestScene>(); }

bool TestScene::init() {
    if (!Scene::init()) return false;
    addChild(LayerColor::create(Color4B(0, 255, 0, 130), 2000, 2000));

    const Size win = Director::getInstance()->getWinSize();
    if (Label* caption = Label::createWithTTF("<<BACK TO MAP", "fonts/myriadprobold.ttf", 40)) {
        MenuItemLabel* back = MenuItemLabel::create(
            caption, [](Ref*) { GameManager::getInstance()->runSceneWithID(kSceneSelectLevel); });
        back->setScale(3.0f);
        back->setPosition(win.width / 2, win.height / 2);
        Menu* menu = Menu::create({back});
        // Keeps the label's position in scene coordinates.
        menu->setPosition(0, 0);
        addChild(menu);
    }
    // Added last, the HUD is drawn over the label; without it the scene still opens.
    if (HudLayer* hud = HudLayer::create()) addChild(hud);
    return true;
}
