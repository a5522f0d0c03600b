/*
 * Shows the lost-level box with a sad penguin and two buttons, and turns a tap on either into a
 * move to the level select scene. init adds each button to the menu under a name and onSelected
 * branches on that name, so the strings in the two methods must stay equal. Apart from the
 * tracking call, replay differs from going back only in first handing the current map to
 * LevelManager.
 */
#include "screens/PopupLose.h"

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "platform/NativeUtils.h"

using namespace engine;

namespace {
constexpr int kItemZ = 10;
constexpr const char* kCategory = "UX_Lose";
}

PopupLose* PopupLose::create() { return createAndInit<PopupLose>(); }

bool PopupLose::init() {
    if (!BasePopup::init("box_lose.png")) return false;
    const float bw = backgroundSize.width, bh = backgroundSize.height;

    if (Sprite* penguin = Sprite::createWithSpriteFrameName("penguin_sad.png")) {
        penguin->setPosition(bw / 2, bh - 80);
        background->addChild(penguin, 2);
    }
    if (Sprite* title = Sprite::createWithSpriteFrameName("lb_fail.png")) {
        title->setPosition(bw / 2, bh / 2 + 100);
        background->addChild(title);
    }

    menu = Menu::create();
    menu->setPosition(0, 0);
    auto select = [this](Ref* sender) { onSelected(static_cast<Node*>(sender)); };
    if (MenuItemSprite* replay = makeButton("btn_replay_0.png", "btn_replay_1.png", select)) {
        replay->setPosition(bw / 2 + 170, 400);
        menu->addChild(replay, kItemZ, "replayitem");
    }
    if (MenuItemSprite* back = makeButton("btn_menu_0.png", "btn_menu_1.png", select)) {
        back->setPosition(bw / 2 - 170, 400);
        menu->addChild(back, kItemZ, "menuitem");
    }
    background->addChild(menu);
    setPopCloseType(kCloseControlsOnlyLevelEnd);
    return true;
}

void PopupLose::todoAfterShow() { NativeUtils::showFullScreenAd(); }

void PopupLose::onSelected(Node* sender) {
    // A second tap while the dialog closes (paying twice, say) does nothing.
    if (isClosing()) return;
    LevelManager* levels = LevelManager::getInstance();
    const std::string& name = sender->getName();
    if (name == "replayitem") {
        trackButton(kCategory, "goReplayLose", "ReplayLose");
        // Runs before the scene change at the end, so the request is already with LevelManager
        // when the level select scene is asked for.
        levels->startLevelFromScreen(levels->getCurrMapId());
    } else if (name == "menuitem") {
        trackButton(kCategory, "goBackLevel", "BackLevel");
    } else {
        // An unknown name leaves before the shared scene change and without tracking.
        return;
    }
    GameManager::getInstance()->runSceneWithID(kSceneSelectLevel);
}
