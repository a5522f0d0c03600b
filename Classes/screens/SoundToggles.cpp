/*
 * Builds a sound toggle from the stored setting and writes a changed toggle back to it, with index
 * 0 as "on" in both directions.
 */
#include "screens/SoundToggles.h"

#include "GameManager.h"
#include "LevelManager.h"

using namespace engine;

MenuItemToggle* makeSoundToggle(SoundSwitch which, MenuItem::Callback callback) {
    const bool effects = which == SoundSwitch::kEffects;
    const char* onFrame = effects ? "btn_music_1.png" : "btn_sound_1.png";
    const char* offFrame = effects ? "btn_music_0.png" : "btn_sound_0.png";
    MenuItemImage* on = MenuItemImage::create(onFrame, onFrame);
    MenuItemImage* off = MenuItemImage::create(offFrame, offFrame);
    if (!on || !off) return nullptr;
    // The order of this list makes index 0 "on"; swapping the two would turn the meaning round
    // here and in applySoundToggle.
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(std::move(callback), {on, off});
    if (!toggle) return nullptr;
    LevelManager* levels = LevelManager::getInstance();
    const bool isOn = effects ? levels->getIsEffect() : levels->getIsMusic();
    toggle->setSelectedIndex(isOn ? 0 : 1);
    return toggle;
}

void applySoundToggle(SoundSwitch which, const MenuItemToggle* toggle) {
    const bool on = toggle->getSelectedIndex() == 0;
    if (which == SoundSwitch::kEffects) {
        LevelManager::getInstance()->setIsEffect(on);
    } else {
        // Music goes through GameManager because the track itself has to react.
        GameManager::getInstance()->switchMusic(on);
    }
}
