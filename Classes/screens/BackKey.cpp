#include "screens/BackKey.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "gameplay/GameplayLayer.h"
#include "gameplay/GameplayScene.h"
#include "gameplay/HudLayer.h"
#include "gameplay/HudTags.h"
#include "gameplay/PopTutorial.h"
#include "screens/PopupCoinShop.h"
#include "screens/PopupPause.h"

using namespace engine;

namespace BackKey {

void attach(Node* node, std::function<void()> onBack) {
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [onBack = std::move(onBack)](KeyCode key, Event*) {
        if (key == KeyCode::BACK) onBack();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
}

bool pressClose(Menu* menu) {
    auto* close = menu ? dynamic_cast<MenuItem*>(menu->getChildByName("itemclose")) : nullptr;
    if (!close || !close->isEnabled()) return false;
    close->activate();
    return true;
}

void pauseLevel(GameplayScene* scene) {
    GameplayLayer* field = scene ? scene->getGameplayLayer() : nullptr;
    HudLayer* hud = field ? field->getHud() : nullptr;
    if (!hud) return;
    // The coin shop opens above the other dialogs; the back key closes it first, as its close
    // button does, and the dialog below stays.
    if (auto* shop = dynamic_cast<PopupCoinShop*>(hud->getChildByTag(kCoinShopPopupTag)); shop && shop->isShow()) {
        if (!shop->isClosing()) pressClose(shop->getMenu());
        return;
    }
    auto* pause = dynamic_cast<PopupPause*>(hud->getChildByTag(kPausePopupTag));
    for (Node* child : hud->getChildren()) {
        auto* dialog = dynamic_cast<BasePopup*>(child);
        // The first levels' hint bubble is no dialog to wait for: the pause button works under it too.
        if (!dialog || !dialog->isShow() || dynamic_cast<PopTutorial*>(dialog)) continue;
        if (dialog != pause || dialog->isClosing()) return;
        if (Node* resume = pause->getMenu() ? pause->getMenu()->getChildByName("resume") : nullptr)
            pause->onSelected(resume);
        return;
    }
    Menu* menu = hud->getMenu();
    Node* pauseButton = menu ? menu->getChildByTag(kPauseButtonTag) : nullptr;
    if (pauseButton && menu->isEnabled() && menu->isVisible() && pauseButton->isVisible()) hud->onSelected(pauseButton);
}

}  // namespace BackKey
