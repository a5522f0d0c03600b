#pragma once
// What the game needs from its asset pack. The host checks the pack before it starts the game: a
// file the game cannot run without that is missing or does not parse stops the start with the
// list of them; an optional one (a sound, a background picture, a frame animation) that is
// missing is reported once and the game goes on without it.

#include <string>
#include <vector>

namespace AssetPack {

// Loaded by the start-up, in this order.
inline constexpr const char* kSharedSheets[] = {
    "main_ui_4.plist", "main_ui_3.plist", "main_ui_2.plist", "main_ui_1.plist", "main_ui_0.plist", "regist_ui.plist",
};
inline constexpr const char* kFrameAnimations[] = {"anim_coin.xml", "anim_lamp.xml"};
inline constexpr const char* kArmatureFiles[] = {
    "DogAnim.ExportJson",  "PandaAnim.ExportJson", "PigAnim.ExportJson",  "SquirrelAnim.ExportJson",
    "FrogAnim.ExportJson", "PenguinAnim.ExportJson", "BombAnim.ExportJson", "ColorAnim.ExportJson",
    "LineAnim.ExportJson", "FocusAnim.ExportJson",
};
// The directories below the resource root the game looks in, after the root itself.
inline const std::vector<std::string> kSearchPaths = {"hd", "anims"};

// Looks through the pack under the engine's resource root (with the game's search paths, which
// it installs): one line per required file that is missing or does not parse ("maps.plist:
// missing", "PandaAnim.ExportJson: does not parse"); empty when the game can run. Each missing
// optional file is warned about once in the engine log.
std::vector<std::string> check();

} // namespace AssetPack
