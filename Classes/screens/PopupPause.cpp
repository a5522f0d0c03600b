#include "screens/PopupPause.h"

#include "GameManager.h"
#include "LevelManager.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "gameplay/GameplayTypes.h"
#include "platform/NativeUtils.h"

using namespace engine;

namespace {
constexpr int kItemZ = 10;
constexpr const char* kCategory = "UX_Pause";
}

PopupPause* PopupPause::create() { return createAndInit<PopupPause>(); }

bool PopupPause::init() {
    if (!BasePopup::init("box_shopcoin.png")) return false;
    // The level stays paused until CONTINUE: a touch beside the dialog must not hide it and
    // leave the player in a pause with nothing on screen.
    setPopCloseType(kCloseControlsOnly);
    const float bw = backgroundSize.width, bh = backgroundSize.height;

    // The title inside the box below its top edge, the buttons spaced evenly beneath it.
    if (Sprite* title = Sprite::createWithSpriteFrameName("lb_pause_title.png")) {
        title->setPosition(bw / 2, bh - 170);
        title->setScale(1.2f);
        background->addChild(title);
    }

    menu = Menu::create();
    auto select = [this](Ref* sender) { onSelected(static_cast<Node*>(sender)); };
    struct Button { const char* caption; const char* name; float y; };
    for (const Button& b : {Button{"CONTINUE", "resume", 330}, Button{"RESTART", "restart", 20}, Button{"QUIT!", "quit", -290}}) {
        MenuItemSprite* item = makeButton("btn_empty_0.png", "btn_empty_1.png", select);
        if (!item) continue;
        item->setScale(1.2f);
        const Size size = item->getContentSize();
        addCaption(item, "font_button.fnt", b.caption, {size.width / 2, size.height / 2 + 24}, size.width * 0.8f, 0.86f);
        item->setPosition(0, b.y);
        menu->addChild(item, kItemZ, b.name);
    }

    // State 0 is "on" for both switches.
    LevelManager* levels = LevelManager::getInstance();
    struct Switch { const char* name; const char* onFrame; const char* offFrame; float x; bool on; };
    for (const Switch& s : {Switch{"itemeffect", "btn_music_1.png", "btn_music_0.png", 110, levels->getIsEffect()},
                            Switch{"itemmusic", "btn_sound_1.png", "btn_sound_0.png", -110, levels->getIsMusic()}}) {
        MenuItemSprite* on = makeButton(s.onFrame, s.onFrame);
        MenuItemSprite* off = makeButton(s.offFrame, s.offFrame);
        if (!on || !off) continue;
        MenuItemToggle* toggle = MenuItemToggle::createWithCallback(select, {on, off});
        if (!toggle) continue;
        toggle->setSelectedIndex(s.on ? 0 : 1);
        toggle->setPosition(s.x, -550);
        menu->addChild(toggle, kItemZ, s.name);
    }
    menu->setPosition(bw / 2, bh / 2);
    background->addChild(menu);
    return true;
}

void PopupPause::onSelected(Node* sender) {
    // A second tap while the dialog closes (paying twice, say) does nothing.
    if (isClosing()) return;
    LevelManager* levels = LevelManager::getInstance();
    GameManager* game = GameManager::getInstance();
    const std::string& name = sender->getName();
    if (name == "resume") {
        NativeUtils::hideAd();
        trackButton(kCategory, "goResume", "Resume");
        if (eventHud) eventHud->onResume();
        Hide();
    } else if (name == "restart") {
        // The level starts again from the level map's booster choice; this run's boosters are gone.
        trackButton(kCategory, "goRestart", "Restart");
        levels->startLevelFromScreen(levels->getCurrMapId());
        game->runSceneWithID(kSceneSelectLevel);
    } else if (name == "quit") {
        trackButton(kCategory, "goQuit", "Quit");
        game->runSceneWithID(kSceneSelectLevel);
    } else if (auto* toggle = dynamic_cast<MenuItemToggle*>(sender)) {
        // The toggle has already moved to its new state.
        bool on = toggle->getSelectedIndex() == 0;
        if (name == "itemeffect") {
            if (on) trackButton(kCategory, "SoundEffect_On", "SoundEffect_On");
            else trackButton(kCategory, "SoundEffect_Off", "SoundEffect_Off");
            levels->setIsEffect(on);
        } else if (name == "itemmusic") {
            if (on) {
                trackButton(kCategory, "SoundMusic_On", "SoundMusic_On");
                levels->setIsMusic(true);
                if (!game->setBackgroundPlaying(false)) game->playBackground(kMusicMenus);
            } else {
                trackButton(kCategory, "SoundMusic_Off", "SoundMusic_Off");
                levels->setIsMusic(false);
                game->setBackgroundPlaying(true);
            }
        }
    }
}
