/*
 * Checks the asset pack before the game starts. The helpers resolve a name through the search
 * paths, read and parse the file, and on failure leave a short reason in the caller's string.
 * check() runs them over the required files and collects one line for each failure, then looks for
 * the optional files, whose absence is only logged. The search paths have to be installed before
 * the first lookup, because the helpers find files by bare name.
 */
#include "AssetPack.h"

#include <cstring>
#include <optional>
#include <string>

#include "engine/Armature.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"
#include "engine/Value.h"

namespace AssetPack {

namespace {

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;

// The sheets of the loading screen: the title, the level map and the booster popup.
const char* const kScreenSheets[] = {"Menu0.plist", "Menu1.plist", "Menu2.plist", "Menu3.plist",
                                     "Menu4.plist", "Equip0.plist", "Equip1.plist"};
const char* const kFonts[] = {"font_white.fnt", "font_yellow.fnt", "font_button.fnt"};

// Tested for presence only; their contents are not looked at.
const char* const kOptionalPictures[] = {"bg_menu.jpg", "gametitle.png", "img_power_empty.png", "map_1.jpg",
                                         "map_2.jpg",   "map_3.jpg",     "map_4.jpg",           "map_5.jpg",
                                         "map_6.jpg"};
const char* const kSounds[] = {
    "sounds/bg_happy_jungle.mp3", "sounds/bg_happy_whistler.mp3", "sounds/bg_heads_or_tails.mp3", "sounds/blast.mp3",
    "sounds/bn_pressed.mp3",      "sounds/bomb_0.mp3",            "sounds/booster_unlocked.mp3",  "sounds/coin_0.mp3",
    "sounds/game_complete_label.mp3", "sounds/level_lose.mp3",    "sounds/level_pass.mp3",        "sounds/move_to_bomb.mp3",
    "sounds/select_1.mp3", "sounds/select_2.mp3", "sounds/select_3.mp3", "sounds/select_4.mp3", "sounds/select_5.mp3",
    "sounds/select_6.mp3", "sounds/select_7.mp3", "sounds/star_award.mp3", "sounds/target_board.mp3",
    "sounds/target_board_gone.mp3",
};

// The text of the resource `name`; nothing, with `why` set, when it is missing or cannot be read.
std::optional<std::string> readText(const std::string& name, std::string& why) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(name);
    // An empty path means the name was found in none of the search paths, which is reported apart
    // from a file that exists but cannot be read.
    if (full.empty()) {
        why = "missing";
        return std::nullopt;
    }
    auto text = files->getStringFromFile(full);
    if (!text) why = "cannot be read";
    return text;
}

// The property list of `name` as a dictionary; `why` set when it is missing or is none.
bool readDictionary(const std::string& name, ValueMap& root, std::string& why) {
    auto text = readText(name, why);
    if (!text) return false;
    std::optional<Value> parsed = engine::plist::parse(*text);
    // An empty dictionary is refused along with broken text, so callers can count on at least one
    // key in root. On failure root is left as it was.
    if (!parsed || parsed->getType() != Value::Type::MAP || parsed->asValueMap().empty()) {
        why = "does not parse";
        return false;
    }
    root = parsed->asValueMap();
    return true;
}

// A PNG or JPEG by its first bytes.
bool looksLikeAPicture(const std::string& fullPath) {
    auto bytes = FileUtils::getInstance()->getDataFromFile(fullPath);
    // Eight bytes are needed for the PNG signature comparison; a JPEG is recognised by its first
    // two. The picture is not decoded here.
    if (!bytes || bytes->size() < 8) return false;
    const uint8_t* b = bytes->data();
    return std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0 || (b[0] == 0xFF && b[1] == 0xD8);
}

bool checkLevels(std::string& why) {
    ValueMap root;
    if (!readDictionary("maps.plist", root, why)) return false;
    // Only the first level is probed, as proof that the table has content.
    // LevelManager::checkLevel judges each level's values later, when the table is loaded.
    if (engine::valueForKey(root, "size").asInt() < 1 || engine::valueForKey(root, "map1").getType() != Value::Type::MAP) {
        why = "describes no level";
        return false;
    }
    return true;
}

bool checkLevelMap(std::string& why) {
    ValueMap root;
    if (!readDictionary("map.xml", root, why)) return false;
    if (engine::valueForKey(root, "item1").getType() != Value::Type::MAP) {
        why = "places no level";
        return false;
    }
    return true;
}

// A sprite sheet: frames, and the picture it names (or its own name with .png) beside it.
bool checkSheet(const std::string& name, std::string& why) {
    ValueMap root;
    if (!readDictionary(name, root, why)) return false;
    const Value& frames = engine::valueForKey(root, "frames");
    if (frames.getType() != Value::Type::MAP || frames.asValueMap().empty()) {
        why = "has no frames";
        return false;
    }
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(name);
    // Keeps the trailing slash. Without any slash, find_last_of gives npos, and adding one wraps
    // to 0, so the directory is empty.
    std::string directory = full.substr(0, full.find_last_of('/') + 1);
    std::string picture = engine::valueForKey(engine::valueForKey(root, "metadata").asValueMap(), "textureFileName").asString();
    // The fallback swaps the extension: "hd/Menu0.plist" has the directory "hd/" and gives the
    // picture "Menu0.png".
    if (picture.empty()) picture = full.substr(directory.size(), full.rfind('.') - directory.size()) + ".png";
    std::string picturePath = files->fullPathForFilename(directory + picture);
    // The sheet's own directory is tried first; only then is the bare picture name looked up
    // through the search paths.
    if (picturePath.empty()) picturePath = files->fullPathForFilename(picture);
    if (picturePath.empty()) {
        why = "its picture " + picture + " is missing";
        return false;
    }
    if (!looksLikeAPicture(picturePath)) {
        why = "its picture " + picture + " is not a picture";
        return false;
    }
    return true;
}

bool checkArmature(const std::string& name, std::string& why) {
    auto text = readText(name, why);
    if (!text) return false;
    if (engine::ArmatureDataManager::parse(*text, name).empty()) {
        why = "does not parse";
        return false;
    }
    return true;
}

} // namespace

std::vector<std::string> check() {
    FileUtils::getInstance()->setSearchPaths(kSearchPaths);
    std::vector<std::string> problems;
    // The reason is taken by reference on purpose. The check fills it while the arguments are
    // evaluated, and the body reads it afterwards, so the order of evaluation does not matter; a
    // copy could be made before the check had written its reason. On success the text may be left
    // over from an earlier failure and is ignored.
    auto note = [&problems](const std::string& name, bool good, const std::string& why) {
        if (!good) problems.push_back(name + ": " + why);
    };
    std::string why;
    note("maps.plist", checkLevels(why), why);
    note("map.xml", checkLevelMap(why), why);
    for (const char* sheet : kSharedSheets) note(sheet, checkSheet(sheet, why), why);
    for (const char* sheet : kScreenSheets) note(sheet, checkSheet(sheet, why), why);
    for (const char* font : kFonts) note(font, engine::Label::isBMFontFileUsable(font, &why), why);
    for (const char* armature : kArmatureFiles) note(armature, checkArmature(armature, why), why);

    FileUtils* files = FileUtils::getInstance();
    for (const char* file : kFrameAnimations) {
        // From here on, missing files are only logged and add nothing to problems, so they cannot
        // stop the start.
        if (!files->isFileExist(file)) engine::warnOnce(file, "assets", "no frame animations %s: they do not play", file);
    }
    for (const char* picture : kOptionalPictures) {
        if (!files->isFileExist(picture)) engine::warnOnce(picture, "textures", "no image %s in the search paths", picture);
    }
    for (const char* sound : kSounds) {
        if (!files->isFileExist(sound)) engine::warnOnce(sound, "audio", "no sound %s: it stays silent", sound);
    }
    return problems;
}

} // namespace AssetPack
