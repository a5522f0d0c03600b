/*
 * Builds the title screen and opens the sign-in popup on request. init sets up the ad, the music
 * and the button layer, makes the last played level current, then asks the installed account
 * client for its popup. The client must therefore be set before the scene is created, or the scene
 * has no popup to open. Later sign-in requests arrive as a notification, observed from constructor
 * to destructor.
 */
#include "screens/MenuScene.h"

#include "GameManager.h"
#include "LevelManager.h"
#include "Lib/BasePopup.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "platform/NativeUtils.h"
#include "screens/BackKey.h"
#include "screens/MenuAccount.h"
#include "screens/MenuLayer.h"

namespace {
// Returns a reference so that setAccount can assign through it; the static starts null and
// outlives the scenes.
MenuAccount*& installedAccount() {
    static MenuAccount* account = nullptr;
    return account;
}
}  // namespace

void MenuScene::setAccount(MenuAccount* account) { installedAccount() = account; }
MenuAccount* MenuScene::getAccount() { return installedAccount(); }

MenuScene::MenuScene() {
    engine::NotificationCenter::getInstance()->addObserver(this, "sign_in_out_selected",
                                                           [this](engine::Ref* sender) { onSignInOutSelected(sender); });
}

MenuScene::~MenuScene() { engine::NotificationCenter::getInstance()->removeObserver(this, "sign_in_out_selected"); }

MenuScene* MenuScene::create() { return engine::createAndInit<MenuScene>(); }

bool MenuScene::init() {
    if (!Scene::init()) return false;
    NativeUtils::showAd();
    NativeUtils::setAdPosition(kAdPositionBottom);

    // The menu music goes on from the level map and starts again after a level.
    GameManager* game = GameManager::getInstance();
    const int previous = game->getPreviousSceneId();
    if (previous == kSceneGameplay) {
        game->stopSound(kMusicMenus);
        game->playBackground(kMusicMenus);
    } else if (!game->getIsBackgroundPlaying() && previous != kSceneSelectLevel) {
        // Coming from the level map this is skipped even when nothing is playing.
        game->playBackground(kMusicMenus);
    }

    menuLayer = MenuLayer::create();
    if (menuLayer) addChild(menuLayer);

    // The last level played is the current one: the level map's marker stands on it.
    LevelManager* levels = LevelManager::getInstance();
    levels->playLevel(levels->getSaveData().lastplay);

    // Without a client signInPopup stays null, and onSignInOutSelected ignores the request.
    if (MenuAccount* account = getAccount()) signInPopup = account->createSignInPopup();
    if (signInPopup) addChild(signInPopup);
    // The back key on the title ends the game.
    BackKey::attach(this, [] { engine::Director::getInstance()->end(); });
    return true;
}

void MenuScene::onSignInOutSelected(engine::Ref*) {
    if (GameManager::getInstance()->isSignedIn || !signInPopup) return;
    signInPopup->Show();
}
