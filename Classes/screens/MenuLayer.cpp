/*
 * Builds the title screen and routes its button taps by tag. init lays out the controls, resets
 * what the level map would otherwise act on, restores a remembered session and then shows the
 * sign-in or the sign-out button. That order matters, because the last step reads
 * GameManager::isSignedIn, which the restore may have set. The same flag is read again whenever
 * "sign_in_out_check" is posted, as the sign-out tap does. Taps arrive at onSelected, and the play
 * button leads on to play, which leaves the screen by switching scene.
 */
#include "screens/MenuLayer.h"

#include "AccountCredentials.h"
#include "GameManager.h"
#include "LevelManager.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "platform/FlurryHelper.h"
#include "platform/GAManager.h"
#include "platform/NativeUtils.h"
#include "screens/MenuAccount.h"
#include "screens/MenuScene.h"
#include "screens/SoundToggles.h"

using namespace engine;

#ifndef BQ_SOCIAL_PAGE_URL
// The #ifndef lets a build define its own page address without touching this source.
#define BQ_SOCIAL_PAGE_URL "https://www.facebook.com/tarnwix"
#endif
const char* const kSocialPageUrl = BQ_SOCIAL_PAGE_URL;

namespace {

constexpr const char* kCategory = "Menu_UX";
constexpr float kTogglesY = 300;
// Neighbouring buttons of the bottom row stand this far apart.
constexpr float kRowSpacing = 200;
// Marks the play button's endless pulse so that play() can stop that one action.
constexpr int kPulseTag = 1;

// Reports one tap to both trackers. The category, the label and the value 1 go to GAManager only;
// Flurry gets just the action name.
void track(const char* action, const char* label) {
    GAManager::trackingEvent(kCategory, action, label, 1);
    FlurryHelper::trackingEvent(action);
}

}  // namespace

// The observer's lambda holds a bare this, so the destructor has to remove it; a notification
// posted after that would otherwise call into a destroyed layer.
MenuLayer::MenuLayer() {
    NotificationCenter::getInstance()->addObserver(this, "sign_in_out_check", [this](Ref* sender) { onCheckBtnSign(sender); });
}

MenuLayer::~MenuLayer() { NotificationCenter::getInstance()->removeObserver(this, "sign_in_out_check"); }

MenuLayer* MenuLayer::create() { return createAndInit<MenuLayer>(); }

bool MenuLayer::init() {
    if (!Layer::init()) return false;
    GAManager::trackingScreen("MainMenuScreen");
    FlurryHelper::trackingEvent("MainMenuScreen");
    buildControls();

    // The level map opens plain after the title: no walk, no unlock, no booster popup.
    LevelManager* levels = LevelManager::getInstance();
    // ItemLevel::init plays its unlock effect only when both this flag and the new-level flag are
    // set, so clearing them makes a level opened earlier appear simply open.
    levels->advanceMarker = false;
    levels->setIsNewLevelUnlocked(false);
    levels->setIsShowPopItem(false);

    restoreSession();
    // The observer runs only on a posted notification, so the first state is set by a direct call.
    // The sender is not used, hence the null.
    onCheckBtnSign(nullptr);
    return true;
}

void MenuLayer::buildControls() {
    const Size win = Director::getInstance()->getWinSize();
    const float W = win.width, H = win.height;

    if (Sprite* backdrop = Sprite::create("bg_menu.jpg")) {
        backdrop->setAnchorPoint({0.5f, 0});
        backdrop->setPosition(W / 2, 0);
        addChild(backdrop);
    }
    if (Sprite* title = Sprite::createWithSpriteFrameName("title_game.png")) {
        title->setPosition(W / 2, 0.8f * H);
        addChild(title);
    }

    // One handler serves every button; the tag given when an item is added to the menu is what
    // tells them apart later. An item whose create returns null is left out and the rest of the
    // screen still gets built.
    auto select = [this](Ref* sender) { onSelected(sender); };
    menu = Menu::create();
    menu->setPosition(0, 0);

    if (MenuItemImage* play = MenuItemImage::create("btn_play_0.png", "btn_play_0.png", select)) {
        play->setPosition(W / 2, 0.44f * H);
        // One round takes 2 s, shrinking to 0.95 and growing back to 1, so the repeat has no
        // visible jump.
        Action* pulse = RepeatForever::create(Sequence::create({ScaleTo::create(1.0f, 0.95f), ScaleTo::create(1.0f, 1.0f)}));
        pulse->setTag(kPulseTag);
        play->runAction(pulse);
        menu->addChild(play, 0, kMenuPlay);
    }
    // Shares its spot at (150, 350) with the sign-out button below. Both are created here, and
    // onCheckBtnSign decides which of them shows.
    if ((loginItem = MenuItemImage::create("btn_login_0.png", "btn_login_1.png", select))) {
        loginItem->setPosition(150, 350);
        menu->addChild(loginItem, 0, kMenuSignIn);
    }
    // The bottom row is laid out from the right edge leftwards. With W = 1000, effects stands at
    // 900, music at 700, rate at 500 and the social page at 300.
    const float effectsX = W - 100, musicX = effectsX - kRowSpacing, rateX = musicX - kRowSpacing,
                socialX = rateX - kRowSpacing;
    if (MenuItemToggle* music = makeSoundToggle(SoundSwitch::kMusic, select)) {
        music->setPosition(musicX, kTogglesY);
        menu->addChild(music, 0, kMenuMusic);
    }
    if (MenuItemToggle* effects = makeSoundToggle(SoundSwitch::kEffects, select)) {
        effects->setPosition(effectsX, kTogglesY);
        menu->addChild(effects, 0, kMenuEffects);
    }
    if (MenuItemImage* rate = MenuItemImage::create("btn_rate_0.png", "btn_rate_0.png", select)) {
        rate->setPosition(rateX, kTogglesY);
        menu->addChild(rate, 0, kMenuRate);
    }
    if ((logoutItem = MenuItemImage::create("btn_logout_0.png", "btn_logout_1.png", select))) {
        logoutItem->setPosition(150, 350);
        menu->addChild(logoutItem, 0, kMenuSignOut);
    }
    if (MenuItemImage* social = MenuItemImage::create("btn_fb_0.png", "btn_fb_1.png", select)) {
        social->setScale(0.68f);
        social->setPosition(socialX, kTogglesY);
        menu->addChild(social, 0, kMenuSocialPage);
    }
    addChild(menu);
}

// A player already signed in skips the restore and goes straight to checkFulFillExchange(). The
// two early returns, for no account client and no stored session, skip that check as well, so it
// runs only for a signed-in player.
void MenuLayer::restoreSession() {
    GameManager* game = GameManager::getInstance();
    LevelManager* levels = LevelManager::getInstance();
    MenuAccount* account = MenuScene::getAccount();
    if (!game->isSignedIn) {
        // Without the account client nobody could use the session: it stays stored, unused.
        if (!account) return;
        std::string session = AccountCredentials::sessionId();
        if (session.empty()) return;
        // The client gets the session before progress is requested, so that the request is made
        // with the account already in place.
        account->setSession(session);
        game->isSignedIn = true;
        levels->getProgressUserData();
    }
    levels->checkFulFillExchange();
}

// Visibility and the enabled state change together because the two buttons overlap: the one out of
// sight must not take the tap meant for the other. Either pointer may be null if its picture did
// not load.
void MenuLayer::onCheckBtnSign(Ref*) {
    const bool signedIn = GameManager::getInstance()->isSignedIn;
    if (loginItem) {
        loginItem->setVisible(!signedIn);
        loginItem->setEnabled(!signedIn);
    }
    if (logoutItem) {
        logoutItem->setVisible(signedIn);
        logoutItem->setEnabled(signedIn);
    }
}

// A sender that is not a menu item is dropped before the click sound. An item with an unlisted tag
// still clicks but does nothing else.
void MenuLayer::onSelected(Ref* sender) {
    auto* item = dynamic_cast<MenuItem*>(sender);
    if (!item) return;
    GameManager::getInstance()->playEffect("sounds/bn_pressed.mp3");
    switch (item->getTag()) {
    case kMenuPlay:
        play(item);
        break;
    case kMenuSignIn:
        track("SignInVemlox", "btnSignIn");
        // Signing in is not done here: the tap is only announced, and whoever observes this
        // notification acts on it.
        NotificationCenter::getInstance()->postNotification("sign_in_out_selected");
        break;
    case kMenuSignOut:
        track("SignOutVemlox", "btnSignOut");
        signOut();
        // Posted after signOut() has cleared isSignedIn, because onCheckBtnSign reads that flag
        // when it is called; the other way round the sign-out button would stay up.
        NotificationCenter::getInstance()->postNotification("sign_in_out_check");
        break;
    case kMenuRate:
        track("GoRate", "btnRate");
        NativeUtils::rateApp();
        break;
    case kMenuEffects:
        // The unchecked cast relies on buildControls giving the two sound tags only to items made
        // by makeSoundToggle. Reusing either tag for another kind of item would break it.
        applySoundToggle(SoundSwitch::kEffects, static_cast<MenuItemToggle*>(item));
        break;
    case kMenuMusic:
        applySoundToggle(SoundSwitch::kMusic, static_cast<MenuItemToggle*>(item));
        break;
    case kMenuSocialPage:
        NativeUtils::openURL(kSocialPageUrl);
        break;
    default:
        break;
    }
}

void MenuLayer::play(MenuItem* playItem) {
    track("PlayGame", "btnMainPlay");
    // The title is left once: a second tap during the bounce would build the map twice.
    menu->setEnabled(false);
    // Pulse and bounce both drive the button's scale, so the pulse has to end first. The bounce
    // takes four steps of 0.1 s, and the level map is opened by the call-back after them, about
    // 0.4 s after the tap.
    playItem->stopActionByTag(kPulseTag);
    playItem->runAction(Sequence::create({ScaleTo::create(0.1f, 0.8f), ScaleTo::create(0.1f, 1.3f),
                                          ScaleTo::create(0.1f, 0.9f), ScaleTo::create(0.1f, 1.0f),
                                          CallFunc::create([] { GameManager::getInstance()->runSceneWithID(kSceneSelectLevel); })}));
}

void MenuLayer::signOut() {
    // Local only: the service is not told, and the progress on the device stays.
    GameManager::getInstance()->isSignedIn = false;
    Settings* settings = Settings::getInstance();
    // Copies the stored user name to "latestid" and leaves "username" itself as it is.
    settings->setStringForKey("latestid", settings->getStringForKey("username"));
    settings->setBoolForKey("signinbefore", true);
    AccountCredentials::setSessionId("");
}
