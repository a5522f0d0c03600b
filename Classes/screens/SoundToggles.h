#pragma once
// The two sound switches of the title screen and the level map: toggles of two pictures whose
// state 0 means "on". A toggle has already switched when its call-back runs, so the call-back
// hands it to applySoundToggle.

#include "engine/MenuItem.h"

enum class SoundSwitch { kEffects, kMusic };

// A toggle showing the switch as it is now; null when its pictures are missing.
engine::MenuItemToggle* makeSoundToggle(SoundSwitch which, engine::MenuItem::Callback callback);

// Stores the toggle's state in the switch (effects on or off; music paused, resumed or the menu
// music started when there is nothing to resume).
void applySoundToggle(SoundSwitch which, const engine::MenuItemToggle* toggle);
